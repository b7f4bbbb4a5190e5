// XML documents of the settings store.

#include "core/QOZXmlUtils.h"

#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "vcl/XMLDoc.h"

// Options are read, changed and written back as a whole, so every other flag keeps the value
// NewXMLDocument gave it.
IXMLDocumentPtr CreateXmlDocument(const String& RootName) {
    IXMLDocumentPtr doc = NewXMLDocument(u"1.0");
    TXMLDocOptions options = doc->Options();
    options.Include(doNodeAutoIndent);
    options.Exclude(doAttrNull);
    doc->SetOptions(options);
    if (!RootName.empty()) doc->AddChild(RootName);
    return doc;
}

IXMLDocumentPtr LoadXmlDocument(TStream* Stream) {
    // With an empty root name no document element exists yet, so the loaded stream supplies the
    // whole tree under the same options.
    IXMLDocumentPtr doc = CreateXmlDocument(String());
    doc->LoadFromStream(Stream);
    return doc;
}

IXMLDocumentPtr LoadXmlDocument(const String& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    return LoadXmlDocument(&stream);
}

namespace {
// Only the decimal separator is set on default settings, so 1.5 is written as "1.5" on any
// machine.
TFormatSettings XmlFormat() {
    TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    return fs;
}
} // namespace

String FloatToXml(Extended Value) { return FloatToStr(Value, XmlFormat()); }

Extended XmlToFloat(const String& Text) { return StrToFloat(Text, XmlFormat()); }
