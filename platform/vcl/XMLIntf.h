#pragma once
// The XML document interfaces. Handles are reference counted (std::shared_ptr): a node stays
// valid while anyone holds it, also after it was removed from its document or the document
// itself was released.

#include "rtl/Exceptions.h"
#include "rtl/Variants.h"

#include <memory>

class TStream;

enum TNodeType {
    ntReserved,
    ntElement,
    ntAttribute,
    ntText,
    ntCData,
    ntEntityRef,
    ntEntity,
    ntProcessingInstr,
    ntComment,
    ntDocument,
    ntDocType,
    ntDocFragment,
    ntNotation
};

enum TXMLDocOption { doNodeAutoCreate, doNodeAutoIndent, doAttrNull, doAutoPrefix, doNamespaceDecl, doAutoSave };
using TXMLDocOptions = TSet<TXMLDocOption>;

// Errors of the document model (a missing node, a bad name, no active document).
DECLARE_EXCEPTION(EXMLDocError, Exception)

// Text that is not well-formed XML: the message names the line and column.
class EDOMParseError : public EXMLDocError {
    DECLARE_CLASS(EDOMParseError, EXMLDocError)
public:
    EDOMParseError(const String& AReason, Integer ALine, Integer ALinePos);
    const String& Reason() const { return FReason; }
    Integer Line() const { return FLine; }
    Integer LinePos() const { return FLinePos; }

private:
    String FReason;
    Integer FLine;
    Integer FLinePos;
};

class IXMLNode;
class IXMLNodeList;
class IXMLDocument;
using IXMLNodePtr = std::shared_ptr<IXMLNode>;
using IXMLNodeListPtr = std::shared_ptr<IXMLNodeList>;
using IXMLDocumentPtr = std::shared_ptr<IXMLDocument>;

// The child nodes of an element or of the document, in document order.
class IXMLNodeList {
public:
    virtual ~IXMLNodeList() = default;
    virtual Integer Count() = 0;
    // By index: EXMLDocError "List index out of bounds (%d)" outside 0..Count-1.
    virtual IXMLNodePtr Nodes(Integer Index) = 0;
    // By name: the first element of that name; a missing one is created when the document's
    // options hold doNodeAutoCreate, otherwise EXMLDocError "Node "%s" not found".
    virtual IXMLNodePtr Nodes(const String& Name) = 0;
    virtual IXMLNodePtr FindNode(const String& Name) = 0; // null when missing
    virtual IXMLNodePtr First() = 0;                      // null when empty
    virtual IXMLNodePtr Last() = 0;
    virtual Integer IndexOf(const IXMLNodePtr& Node) = 0; // -1 when not a child
    virtual Integer IndexOf(const String& Name) = 0;
    // Appends Node (moving it when it sits elsewhere in the document); returns its index.
    virtual Integer Add(const IXMLNodePtr& Node) = 0;
    virtual void Insert(Integer Index, const IXMLNodePtr& Node) = 0;
    // Removes Node from the list; returns its former index, or -1.
    virtual Integer Remove(const IXMLNodePtr& Node) = 0;
    virtual Integer Delete(Integer Index) = 0;
    virtual Integer Delete(const String& Name) = 0;
    virtual void Clear() = 0;
};

class IXMLNode {
public:
    virtual ~IXMLNode() = default;
    virtual TNodeType NodeType() = 0;
    virtual String NodeName() = 0;  // the qualified name ("#text", "#comment" for those kinds)
    virtual String LocalName() = 0; // without a prefix
    virtual String Prefix() = 0;
    // An element's text: its single text child, empty without children; EXMLDocError when it
    // holds other nodes. Setting it replaces all children by one text node.
    virtual String Text() = 0;
    virtual void SetText(const String& Value) = 0;
    // An element's text (Null for an element without children; EXMLDocError when it holds
    // other nodes), the content of text, comment and other nodes. Setting converts the value to
    // text (Null and Empty clear an element).
    virtual Variant NodeValue() = 0;
    virtual void SetNodeValue(const Variant& Value) = 0;
    virtual IXMLNodeListPtr ChildNodes() = 0;
    // Attribute values as text: empty when missing.
    virtual String Attributes(const String& AttrName) = 0;
    virtual void SetAttributes(const String& AttrName, const String& Value) = 0;
    virtual bool HasAttribute(const String& AttrName) = 0;
    virtual void RemoveAttribute(const String& AttrName) = 0;
    virtual bool HasChildNodes() = 0;
    virtual bool IsTextElement() = 0;
    virtual IXMLNodePtr ParentNode() = 0; // null for a detached node and the document
    virtual IXMLNodePtr NextSibling() = 0;
    virtual IXMLNodePtr PreviousSibling() = 0;
    // A new element appended (or inserted at Index) as a child; EXMLDocError for a name that
    // is not a valid XML name.
    virtual IXMLNodePtr AddChild(const String& TagName, Integer Index = -1) = 0;
    virtual IXMLDocumentPtr OwnerDocument() = 0; // null when the document was released
    virtual String XML() = 0;                     // the node's markup
};

class IXMLDocument {
public:
    virtual ~IXMLDocument() = default;
    virtual bool Active() = 0;
    // Activating a document with a FileName loads it; otherwise an empty document is made.
    // Deactivating discards the content without saving.
    virtual void SetActive(bool Value) = 0;
    virtual TXMLDocOptions Options() = 0;
    virtual void SetOptions(TXMLDocOptions Value) = 0;
    virtual String FileName() = 0;
    virtual void SetFileName(const String& Value) = 0;
    virtual String Version() = 0;
    virtual void SetVersion(const String& Value) = 0;
    virtual String Encoding() = 0; // as declared; empty means UTF-8 without a declaration
    virtual void SetEncoding(const String& Value) = 0;
    virtual IXMLNodePtr DocumentElement() = 0; // null when there is none
    virtual void SetDocumentElement(const IXMLNodePtr& Value) = 0;
    virtual IXMLNodePtr Node() = 0; // the document node itself
    virtual IXMLNodeListPtr ChildNodes() = 0;
    // Adds the document element; EXMLDocError when there is one already.
    virtual IXMLNodePtr AddChild(const String& TagName) = 0;
    virtual IXMLNodePtr CreateElement(const String& TagName) = 0; // not yet in the tree
    virtual IXMLNodePtr CreateNode(const String& NameOrData, TNodeType NodeType = ntElement) = 0;
    virtual bool IsEmptyDoc() = 0;

    // Loading replaces the content; nodes of the former content stay valid but belong to no
    // document. Malformed text raises EDOMParseError; nothing external (DTDs, entities) is
    // fetched or expanded.
    virtual void LoadFromFile(const String& AFileName) = 0;
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void LoadFromXML(const String& XML) = 0;
    virtual void LoadFromXML(const AnsiString& XMLBytes) = 0; // bytes in the declared encoding
    // Saving writes the declared encoding, indented when Options hold doNodeAutoIndent.
    // SaveToFile replaces the file in one step (a temporary file renamed over it).
    virtual void SaveToFile(const String& AFileName = String()) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;
    virtual String SaveToXML() = 0;
    virtual void SaveToXML(String& XML) = 0;
};
