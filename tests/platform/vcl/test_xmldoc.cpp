// The XML document: building, saving, loading, node handles, malformed and hostile input.

#include "vcl/XMLDoc.h"

#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary directory, created in SetUp and deleted with its contents in
// TearDown.
class XmlDocTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable char
        // array and not a string literal.
        char tmpl[] = "/tmp/qoz-xml-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string ReadBytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The temporary stream is flushed and closed at the end of the statement, so the bytes are on
    // disk before the next line reads them.
    void WriteBytes(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }
};

// Adds auto-indent to the default options. As the expected text in BuildsAndSavesIndented shows,
// saving then puts each element on its own line with two spaces per level.
IXMLDocumentPtr NewIndented() {
    IXMLDocumentPtr doc = NewXMLDocument();
    doc->SetOptions(doc->Options() + doNodeAutoIndent);
    return doc;
}

TEST_F(XmlDocTest, BuildsAndSavesIndented) {
    IXMLDocumentPtr doc = NewIndented();
    doc->SetEncoding(u"UTF-8");
    EXPECT_TRUE(doc->Active());
    EXPECT_EQ(doc->Version(), u"1.0");
    EXPECT_EQ(doc->DocumentElement(), nullptr);
    IXMLNodePtr root = doc->AddChild(u"root");
    IXMLNodePtr section = root->AddChild(u"Common");
    section->AddChild(u"Width")->SetText(u"640");
    // Text escapes < and & but leaves double quotes as they are. The attribute value with an
    // apostrophe is written inside double quotes, unescaped.
    section->AddChild(u"Name")->SetText(Str("a<b & \"c\" é"));
    section->SetAttributes(u"kind", u"x'y");
    // An element with no children is saved in the self-closing form.
    root->AddChild(u"Empty");
    EXPECT_EQ(doc->SaveToXML(), Str("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<root>\n"
                                    "  <Common kind=\"x'y\">\n"
                                    "    <Width>640</Width>\n"
                                    "    <Name>a&lt;b &amp; \"c\" é</Name>\n"
                                    "  </Common>\n"
                                    "  <Empty/>\n"
                                    "</root>\n"));
    // Without auto-indent everything stays on one line.
    doc->SetOptions(doc->Options() - doNodeAutoIndent);
    EXPECT_NE(doc->SaveToXML().find(u"<root><Common"), String::npos);

    // A name starting with a digit and containing a space is not a valid XML name, so AddChild
    // refuses it.
    EXPECT_THROW(root->AddChild(u"1bad name"), EXMLDocError);
    EXPECT_THROW(doc->AddChild(u"second"), EXMLDocError); // one document element only
}

TEST_F(XmlDocTest, FileAndStreamRoundTrip) {
    IXMLDocumentPtr doc = NewIndented();
    IXMLNodePtr root = doc->AddChild(u"settings");
    String text = Str("Grüße ✓ \t tab & <tag>");
    root->AddChild(u"v")->SetText(text);
    root->AddChild(u"n")->SetAttributes(u"a", u"1\"2");
    fs::path file = dir / "s.xml";
    doc->SaveToFile(Str(file.string()));

    IXMLDocumentPtr back = LoadXMLDocument(Str(file.string()));
    ASSERT_NE(back->DocumentElement(), nullptr);
    EXPECT_EQ(back->DocumentElement()->NodeName(), u"settings");
    // Indentation came back as layout, not as text nodes.
    EXPECT_EQ(back->DocumentElement()->ChildNodes()->Count(), 2);
    EXPECT_EQ(back->DocumentElement()->ChildNodes()->Nodes(u"v")->Text(), text);
    EXPECT_EQ(back->DocumentElement()->ChildNodes()->Nodes(1)->Attributes(u"a"), u"1\"2");
    back->SetOptions(back->Options() + doNodeAutoIndent);
    // Once indentation is turned back on, the loaded document saves to exactly the same text as
    // the original.
    EXPECT_EQ(back->SaveToXML(), doc->SaveToXML());

    TMemoryStream ms;
    back->SaveToStream(&ms);
    // Saving leaves the stream at its end, so the position is reset before the stream is loaded
    // again.
    ms.SetPosition(0);
    auto third = std::make_shared<TXMLDocument>();
    third->LoadFromStream(&ms);
    EXPECT_EQ(third->DocumentElement()->ChildNodes()->Nodes(u"v")->Text(), text);

    // A declared 8-bit encoding is written as such and read back.
    doc->SetEncoding(u"ISO-8859-1");
    doc->SaveToFile(Str(file.string()));
    // Searches the raw file bytes, which proves the text was written in the declared single-byte
    // encoding, not as UTF-8.
    EXPECT_NE(ReadBytes(file).find("Gr\xFC\xDF" "e"), std::string::npos);
    EXPECT_EQ(LoadXMLDocument(Str(file.string()))->DocumentElement()->ChildNodes()->First()->Text().substr(0, 5),
              Str("Grüße"));
    // UTF-16 with a byte-order mark is recognised.
    std::string utf16 = "\xFF\xFE";
    // Follows each ASCII byte with a zero byte after the FF FE byte-order mark, which gives
    // little-endian UTF-16.
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>hi</r>")) utf16 += c, utf16 += '\0';
    WriteBytes(file, utf16);
    EXPECT_EQ(LoadXMLDocument(Str(file.string()))->DocumentElement()->Text(), u"hi");
}

TEST_F(XmlDocTest, NodeListOperations) {
    IXMLDocumentPtr doc = NewXMLDocument();
    IXMLNodePtr root = doc->AddChild(u"r");
    IXMLNodeListPtr list = root->ChildNodes();
    IXMLNodePtr a = root->AddChild(u"a"), b = root->AddChild(u"b"), c = root->AddChild(u"c");
    // Index 0 inserts at the front, ahead of a, b and c, so c is at index 3 afterwards.
    IXMLNodePtr first = root->AddChild(u"first", 0);
    auto names = [&] {
        String s;
        for (Integer i = 0; i < list->Count(); ++i) s += list->Nodes(i)->NodeName() + u" ";
        return s;
    };
    EXPECT_EQ(names(), u"first a b c ");
    EXPECT_EQ(list->First(), first);
    EXPECT_EQ(list->Last(), c);
    EXPECT_EQ(list->Nodes(u"b"), b); // the same handle for the same node
    EXPECT_EQ(list->IndexOf(u"c"), 3);
    // Remove returns the index the node had. A second Remove finds nothing, returns -1 and leaves
    // a detached with no parent.
    EXPECT_EQ(list->Remove(a), 1);
    EXPECT_EQ(list->Remove(a), -1);
    EXPECT_EQ(a->ParentNode(), nullptr);
    list->Insert(0, a); // a removed node is still good and can go back
    EXPECT_EQ(names(), u"a first b c ");
    list->Add(a); // adding moves
    EXPECT_EQ(names(), u"first b c a ");
    // From "first b c a", deleting b returns its index 1. Delete(0) then removes "first", which
    // leaves "c a".
    EXPECT_EQ(list->Delete(u"b"), 1);
    EXPECT_EQ(list->Delete(u"zz"), -1);
    EXPECT_EQ(list->Delete(0), 0);
    EXPECT_EQ(names(), u"c a ");
    // Only two nodes remain, so index 5 is out of range and throws instead of returning null.
    EXPECT_THROW(list->Nodes(5), EXMLDocError);
    // Adding a node into its own child list would make a cycle, so it is refused.
    EXPECT_THROW(list->Add(root), EXMLDocError); // into itself
    EXPECT_EQ(list->FindNode(u"missing"), nullptr);

    // Lookup by name creates only with doNodeAutoCreate.
    IXMLNodePtr made = list->Nodes(u"made");
    EXPECT_EQ(made->ParentNode(), root);
    doc->SetOptions(doc->Options() - doNodeAutoCreate);
    // With auto-create off, the same lookup by a missing name throws instead of creating.
    EXPECT_THROW(list->Nodes(u"other"), EXMLDocError);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_FALSE(root->HasChildNodes());
    EXPECT_EQ(c->NodeName(), u"c"); // cleared nodes stay usable while held

    // Nodes of another document are refused.
    IXMLDocumentPtr other = NewXMLDocument();
    EXPECT_THROW(list->Add(other->CreateElement(u"x")), EXMLDocError);
    // A comment node keeps its text as its node value.
    list->Add(doc->CreateNode(u"note", ntComment));
    EXPECT_EQ(list->First()->NodeType(), ntComment);
    EXPECT_EQ(list->First()->NodeValue().AsString(), u"note");
}

TEST_F(XmlDocTest, TextAndValues) {
    // Parses from a string. The element m has mixed content: text, the element b, then text.
    IXMLDocumentPtr doc = LoadXMLData(u"<r a='1'><t>x</t><e/><m>one<b/>two</m><c><![CDATA[<raw>]]></c></r>");
    IXMLNodePtr r = doc->DocumentElement();
    IXMLNodeListPtr l = r->ChildNodes();
    EXPECT_TRUE(l->Nodes(u"t")->IsTextElement());
    EXPECT_EQ(l->Nodes(u"t")->NodeValue().AsString(), u"x");
    // An empty element has a null value, not an empty string.
    EXPECT_TRUE(l->Nodes(u"e")->NodeValue().IsNull());
    // Values go in as variants and come back through the variant conversions.
    IXMLNodePtr v = r->AddChild(u"v");
    v->SetNodeValue(Variant(true));
    EXPECT_TRUE(v->NodeValue().AsBoolean());
    v->SetNodeValue(Variant(-42));
    EXPECT_EQ(v->Text(), u"-42");
    EXPECT_EQ(v->NodeValue().AsInteger(), -42);
    // Setting null removes the text child completely.
    v->SetNodeValue(Variant::MakeNull());
    EXPECT_FALSE(v->HasChildNodes());
    EXPECT_FALSE(l->Nodes(u"e")->IsTextElement());
    EXPECT_EQ(l->Nodes(u"e")->Text(), u"");
    // Mixed content has no single text, so Text throws. The three children are "one", b and "two".
    EXPECT_THROW(l->Nodes(u"m")->Text(), EXMLDocError);
    EXPECT_EQ(l->Nodes(u"m")->ChildNodes()->Count(), 3);
    EXPECT_EQ(l->Nodes(u"m")->ChildNodes()->First()->NodeType(), ntText);
    // CDATA content comes back unescaped, exactly as written.
    EXPECT_EQ(l->Nodes(u"c")->Text(), u"<raw>");
    EXPECT_TRUE(r->HasAttribute(u"a"));
    EXPECT_FALSE(r->HasAttribute(u"b"));
    // A missing attribute reads as an empty string and does not throw.
    EXPECT_EQ(r->Attributes(u"b"), u"");
    r->RemoveAttribute(u"a");
    EXPECT_FALSE(r->HasAttribute(u"a"));

    IXMLNodePtr m = l->Nodes(u"m");
    IXMLNodePtr inner = m->ChildNodes()->Nodes(1);
    // SetText replaces all children of m with one text node. The b handle taken earlier still
    // works after it is detached.
    m->SetText(u"plain");
    EXPECT_TRUE(m->IsTextElement());
    EXPECT_EQ(inner->NodeName(), u"b"); // a replaced child is still a valid handle
    // An empty string value clears the children, so m is saved in the self-closing form.
    m->SetNodeValue(Variant(u""));
    EXPECT_FALSE(m->HasChildNodes());
    EXPECT_EQ(m->XML(), u"<m/>");
    // The document element's parent is the document node itself.
    EXPECT_EQ(r->ParentNode()->NodeType(), ntDocument);
}

TEST_F(XmlDocTest, HandlesOutliveTheirDocument) {
    IXMLNodePtr keep;
    {
        IXMLDocumentPtr doc = LoadXMLData(u"<r><k>v</k></r>");
        keep = doc->DocumentElement()->ChildNodes()->Nodes(u"k");
        // Reloading detaches the old tree. Its nodes report no owner document but keep their
        // parent links.
        doc->LoadFromXML(u"<other/>"); // the former content lives on through the handle
        EXPECT_EQ(keep->OwnerDocument(), nullptr);
        EXPECT_EQ(doc->DocumentElement()->NodeName(), u"other");
    }
    EXPECT_EQ(keep->Text(), u"v");
    EXPECT_EQ(keep->ParentNode()->NodeName(), u"r");
    keep->SetText(u"w");
    EXPECT_EQ(keep->XML(), u"<k>w</k>");

    // A document owned by a component goes with its owner; its nodes stay usable.
    {
        TComponent owner(nullptr);
        // Not deleted here: the owner frees the document when it goes out of scope. The node held
        // in keep must survive that.
        auto* owned = new TXMLDocument(&owner);
        owned->SetActive(true);
        keep = owned->AddChild(u"owned");
    }
    EXPECT_EQ(keep->NodeName(), u"owned");
    EXPECT_EQ(keep->OwnerDocument(), nullptr);

    auto doc = std::make_shared<TXMLDocument>();
    EXPECT_FALSE(doc->Active());
    // An inactive document has no tree, so DocumentElement throws rather than returning null.
    EXPECT_THROW(doc->DocumentElement(), EXMLDocError);
    doc->SetActive(true);
    EXPECT_TRUE(doc->IsEmptyDoc());
    doc->AddChild(u"x");
    EXPECT_FALSE(doc->IsEmptyDoc());
    doc->SetActive(false);
    EXPECT_FALSE(doc->Active());
}

TEST_F(XmlDocTest, MalformedInputRaisesWithTheLine) {
    struct Case {
        const char* xml;
        int line;
    } cases[] = {
        {"", 1},
        {"not xml", 1},
        {"<r>\n<a>\n</b>\n</r>", 3},
        {"<r>\n  <a x=1/>\n</r>", 2},
        {"<r></r>\n<r2/>", 2},
        {"<r>&undefined;</r>", 1},
        {"<?xml version=\"1.0\"?>\n<r>\n<open>", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        IXMLDocumentPtr doc = NewXMLDocument();
        try {
            doc->LoadFromXML(Str(c.xml));
            ADD_FAILURE() << "no error";
        } catch (const EDOMParseError& e) {
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_FALSE(e.Reason().empty());
            // The message must also name the line as "line N", not only expose it through Line().
            EXPECT_NE(e.Message().find(u"line " + Str(std::to_string(c.line))), String::npos) << e.what();
        }
    }
    // Every cut of a document either fails cleanly or is the whole element.
    std::string good = "<?xml version=\"1.0\"?>\n<root><a k=\"v\">text</a><b/></root>\n";
    // The loop stops before size-1, because that prefix lacks only the final newline and is
    // complete. Every shorter prefix ends inside markup or before the root is closed.
    for (std::size_t n = 0; n < good.size() - 1; ++n) {
        IXMLDocumentPtr doc = NewXMLDocument();
        EXPECT_THROW(doc->LoadFromXML(AnsiString(good.substr(0, n))), EDOMParseError) << n;
    }
    fs::path missing = dir / "missing.xml";
    // A missing file raises a file-open error, not a parse error.
    EXPECT_THROW(LoadXMLDocument(Str(missing.string())), EFOpenError);
}

TEST_F(XmlDocTest, NothingExternalIsFetchedOrExpanded) {
    fs::path secret = dir / "secret.txt";
    WriteBytes(secret, "TOPSECRET");
    fs::path dtd = dir / "ext.dtd";
    WriteBytes(dtd, "<!ENTITY leak \"TOPSECRET\"><!ATTLIST r injected CDATA \"TOPSECRET\">");
    // An external entity to a local file, an external DTD subset, a parameter entity pulling in
    // that DTD, and an entity pointing at a network URL. None of their content may appear.
    std::string cases[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret.string() + "\">]><r>&x;</r>",
        "<!DOCTYPE r SYSTEM \"file://" + dtd.string() + "\"><r/>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dtd.string() + "\"> %p;]><r/>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><r>&x;</r>",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        IXMLDocumentPtr doc = NewXMLDocument();
        try {
            doc->LoadFromXML(AnsiString(xml));
        } catch (const EDOMParseError&) {
            continue; // refusing is as good as not expanding
        }
        EXPECT_EQ(doc->SaveToXML().find(u"TOPSECRET"), String::npos);
        // The attribute default from the external DTD must not be applied to r.
        EXPECT_EQ(doc->DocumentElement()->Attributes(u"injected"), u"");
    }
    // Nested internal entities must not blow up.
    std::string bomb = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'k'; ++c) {
        bomb += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i) bomb += std::string("&") + char(c - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><r>&k;</r>";
    auto start = std::chrono::steady_clock::now();
    IXMLDocumentPtr doc = NewXMLDocument();
    try {
        doc->LoadFromXML(AnsiString(bomb));
        // If the parser accepts the input, the expansion must still stay small. Refusing it is
        // also accepted; the time limit below applies either way.
        EXPECT_LT(doc->SaveToXML().size(), 100000u);
    } catch (const EDOMParseError&) {
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
