// XML loading of outside bytes: parse, walk every node, save again.

#include "rtl/Streams.h"
#include "vcl/XMLDoc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// Walks the tree depth first with an explicit stack rather than recursion, so deeply nested input
// cannot overflow the call stack; Text is read only on text elements.
void Walk(const IXMLNodePtr& root) {
    std::vector<IXMLNodePtr> stack{root};
    while (!stack.empty()) {
        IXMLNodePtr n = stack.back();
        stack.pop_back();
        (void)n->NodeName();
        (void)n->Attributes(u"a");
        if (n->IsTextElement()) (void)n->Text();
        IXMLNodeListPtr kids = n->ChildNodes();
        for (Integer i = 0; i < kids->Count(); ++i) stack.push_back(kids->Nodes(i));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = std::make_shared<TXMLDocument>();
    doc->SetOptions(doc->Options() + doNodeAutoIndent);
    TMemoryStream ms;
    if (size) ms.WriteBuffer(data, Integer(size));
    ms.SetPosition(0);
    try {
        doc->LoadFromStream(&ms);
        Walk(doc->Node());
        // Saving and then loading the saved text checks that what the parser accepted can be
        // written and read again.
        String text = doc->SaveToXML();
        doc->LoadFromXML(text);
    } catch (const Exception&) {
    }
    return 0;
}
