#pragma once
// XML documents as the settings store keeps them, and floats in a locale-free text form.

#include "vcl/XMLIntf.h"

class TStream;

// A new version "1.0" document that indents when saved and writes no empty attributes; with
// a RootName it has a document element of that name.
IXMLDocumentPtr CreateXmlDocument(const String& RootName);
IXMLDocumentPtr LoadXmlDocument(TStream* Stream);
IXMLDocumentPtr LoadXmlDocument(const String& FileName);

// "." is the decimal separator whatever the format settings say, so files move between
// machines. XmlToFloat raises EConvertError on anything else.
String FloatToXml(Extended Value);
Extended XmlToFloat(const String& Text);
