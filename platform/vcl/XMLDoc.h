#pragma once
// The XML document (over libxml2, which stays out of this header).

#include "vcl/Classes.h"
#include "vcl/XMLIntf.h"

struct TXMLDocState; // the parsed tree and the node handles of one content

// A component: with an owner, the owner frees it (and its nodes then report no owner
// document); made by NewXMLDocument and the other functions below, the handle owns it.
class TXMLDocument : public TComponent, public IXMLDocument, public std::enable_shared_from_this<TXMLDocument> {
    DECLARE_CLASS(TXMLDocument, TComponent)
public:
    // The platform's default options.
    static constexpr TXMLDocOptions DefaultOptions() {
        return {doNodeAutoCreate, doAttrNull, doAutoPrefix, doNamespaceDecl};
    }
    explicit TXMLDocument(TComponent* AOwner = nullptr);
    explicit TXMLDocument(const String& AFileName);
    ~TXMLDocument() override;

    bool Active() override;
    void SetActive(bool Value) override;
    TXMLDocOptions Options() override { return FOptions; }
    void SetOptions(TXMLDocOptions Value) override { FOptions = Value; }
    String FileName() override { return FFileName; }
    void SetFileName(const String& Value) override { FFileName = Value; }
    String Version() override;
    void SetVersion(const String& Value) override;
    String Encoding() override;
    void SetEncoding(const String& Value) override;
    IXMLNodePtr DocumentElement() override;
    void SetDocumentElement(const IXMLNodePtr& Value) override;
    IXMLNodePtr Node() override;
    IXMLNodeListPtr ChildNodes() override;
    IXMLNodePtr AddChild(const String& TagName) override;
    IXMLNodePtr CreateElement(const String& TagName) override;
    IXMLNodePtr CreateNode(const String& NameOrData, TNodeType NodeType = ntElement) override;
    bool IsEmptyDoc() override;

    void LoadFromFile(const String& AFileName) override;
    void LoadFromStream(TStream* Stream) override;
    void LoadFromXML(const String& XML) override;
    void LoadFromXML(const AnsiString& XMLBytes) override;
    void SaveToFile(const String& AFileName = String()) override;
    void SaveToStream(TStream* Stream) override;
    String SaveToXML() override;
    void SaveToXML(String& XML) override { XML = SaveToXML(); }

private:
    std::shared_ptr<TXMLDocState> FState;
    TXMLDocOptions FOptions = DefaultOptions();
    String FFileName;

    TXMLDocState& State(); // raises EXMLDocError "No active document"
    void Load(const AnsiString& Bytes, const char* ForcedEncoding, const String& Url);
    AnsiString Serialize(bool ForText);
};

// A new active document of the given version with no document element.
IXMLDocumentPtr NewXMLDocument(const String& Version = u"1.0");
IXMLDocumentPtr LoadXMLDocument(const String& FileName);
IXMLDocumentPtr LoadXMLData(const String& XMLData);
