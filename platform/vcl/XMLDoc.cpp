// The XML document over libxml2.
//
// Ownership: a TXMLDocState owns one libxml2 tree plus every node taken out of it. Node handles
// keep their state alive, so a node removed from the tree, or one whose document was reloaded
// or released, is still safe to use. Detached subtrees that no handle can reach are freed at
// once; the others when the state goes.

#include "rtl/FileUtils.h"
#include "vcl/XMLDoc.h"

#include "rtl/Streams.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

IMPLEMENT_CLASS(EXMLDocError)
IMPLEMENT_CLASS(EDOMParseError)
IMPLEMENT_CLASS(TXMLDocument)

EDOMParseError::EDOMParseError(const String& AReason, Integer ALine, Integer ALinePos)
    : EXMLDocError(Format(u"XML parse error at line %d, column %d: %s", {ALine, ALinePos, AReason})), FReason(AReason),
      FLine(ALine), FLinePos(ALinePos) {}

namespace {

class TXMLNodeImpl;

// Reinterprets the UTF-8 bytes of s as xmlChar for libxml2. The pointer lives only as long as s,
// so a call such as X(UTF8Encode(...)) is good only until the end of that full expression.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
// A null libxml2 string comes back as an empty String, so a missing name or content reads the same
// as an empty one.
String FromX(const xmlChar* s) { return s ? UTF8Decode(reinterpret_cast<const char*>(s)) : String(); }

[[noreturn]] void DocError(const String& Msg) { throw EXMLDocError(Msg); }

// Encodes to UTF-8 and throws EXMLDocError on an empty name or one that xmlValidateName rejects,
// so element, attribute and PI names are checked before any node is built.
std::string ValidName(const String& Name) {
    std::string n = UTF8Encode(Name);
    if (n.empty() || xmlValidateName(X(n), 0) != 0)
        throw EXMLDocError(Format(u"\"%s\" is not a valid XML name", {Name}));
    return n;
}

// The name an element has in lookups by name: its qualified name.
String ElementName(xmlNodePtr n) {
    // The qualified form is prefix, colon, local name: an element "item" bound to prefix "x" gives
    // "x:item", and one in a default namespace, which has no prefix, gives plain "item".
    String local = FromX(n->name);
    if (n->ns && n->ns->prefix) return FromX(n->ns->prefix) + u":" + local;
    return local;
}

bool IsTextLike(xmlNodePtr n) { return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE; }

// A null string counts as blank. Only space, tab, CR and LF are blank; any other byte, non-ASCII
// ones included, makes the text content.
bool IsBlank(const xmlChar* s) {
    if (!s) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

// Links node into parent's children before `before` (or last). Unlike xmlAddChild this never
// merges text nodes, which would free a node that a handle still refers to.
void LinkChild(xmlNodePtr parent, xmlNodePtr before, xmlNodePtr node) {
    // node must already be unlinked, and before must be null or a child of parent. With children
    // A,C and before=C, node ends up between A and C; with before null it is appended and
    // parent->last moves to it.
    node->parent = parent;
    if (before) {
        node->next = before;
        node->prev = before->prev;
        if (before->prev) before->prev->next = node;
        else parent->children = node;
        before->prev = node;
    } else {
        node->next = nullptr;
        node->prev = parent->last;
        if (parent->last) parent->last->next = node;
        else parent->children = node;
        parent->last = node;
    }
}

} // namespace

// Shared by the document object and every node handle, so the tree lives as long as the
// longest-lived of them.
struct TXMLDocState : std::enable_shared_from_this<TXMLDocState> {
    xmlDocPtr Doc = nullptr;
    std::vector<xmlNodePtr> Detached; // roots of subtrees outside the tree that handles may reach
    // At most one live wrapper per libxml2 node. Wrap reuses it, so two lookups of the same node
    // give the same handle object.
    std::unordered_map<xmlNodePtr, std::weak_ptr<TXMLNodeImpl>> Handles;
    std::weak_ptr<TXMLDocument> Owner;
    // A copy of the document's options taken when the document object drops this state, so handles
    // that outlive it keep the same indent and auto-create behaviour.
    TXMLDocOptions OptionsWhenOrphaned;

    // Detached roots are freed first because they are not linked into the tree that xmlFreeDoc
    // walks.
    ~TXMLDocState() {
        for (xmlNodePtr n : Detached) xmlFreeNode(n);
        if (Doc) xmlFreeDoc(Doc);
    }

    TXMLDocOptions Options() {
        if (auto o = Owner.lock()) return o->Options();
        return OptionsWhenOrphaned;
    }

    std::shared_ptr<TXMLNodeImpl> Wrap(xmlNodePtr n);

    // Depth-first over the subtree, descending only through element children. Map entries whose
    // wrapper has already died do not count.
    bool HasHandleBelow(xmlNodePtr root) {
        std::vector<xmlNodePtr> stack{root};
        while (!stack.empty()) {
            xmlNodePtr n = stack.back();
            stack.pop_back();
            auto it = Handles.find(n);
            if (it != Handles.end() && !it->second.expired()) return true;
            if (n->type == XML_ELEMENT_NODE)
                for (xmlNodePtr c = n->children; c; c = c->next) stack.push_back(c);
        }
        return false;
    }

    // Takes a node out of the tree; frees it unless a handle can still reach it.
    void Release(xmlNodePtr n) {
        // Unlinking first makes the subtree self-contained, so it can either be kept in Detached
        // until the state dies or be freed right away with no dangling links.
        xmlUnlinkNode(n);
        if (HasHandleBelow(n)) Detached.push_back(n);
        else xmlFreeNode(n);
    }

    // Called when a detached root is linked back into the tree. The tree owns it again, and
    // dropping it here keeps the destructor from freeing it a second time. A node not in the list
    // is ignored.
    void Adopted(xmlNodePtr n) {
        auto it = std::find(Detached.begin(), Detached.end(), n);
        if (it != Detached.end()) Detached.erase(it);
    }

    // The document node is used as an ordinary container node, so ChildNodes and AddChild work on
    // it like on an element.
    xmlNodePtr DocNode() { return reinterpret_cast<xmlNodePtr>(Doc); }
};

namespace {

class TXMLNodeListImpl;

class TXMLNodeImpl : public IXMLNode, public std::enable_shared_from_this<TXMLNodeImpl> {
public:
    // Keeps the state, and so the whole libxml2 tree, alive for as long as this handle exists.
    std::shared_ptr<TXMLDocState> S;
    xmlNodePtr N;

    TXMLNodeImpl(std::shared_ptr<TXMLDocState> state, xmlNodePtr node) : S(std::move(state)), N(node) {}
    // While this runs, the map's weak_ptr to this object has already expired. The entry is erased
    // only if it is still expired, so a slot that Wrap has since refilled with a newer handle for
    // the same node is kept.
    ~TXMLNodeImpl() override {
        auto it = S->Handles.find(N);
        if (it != S->Handles.end() && it->second.expired()) S->Handles.erase(it);
    }

    bool IsContainer() const { return N->type == XML_ELEMENT_NODE || N->type == XML_DOCUMENT_NODE; }

    TNodeType NodeType() override {
        switch (N->type) {
        case XML_ELEMENT_NODE: return ntElement;
        case XML_ATTRIBUTE_NODE: return ntAttribute;
        case XML_TEXT_NODE: return ntText;
        case XML_CDATA_SECTION_NODE: return ntCData;
        case XML_ENTITY_REF_NODE: return ntEntityRef;
        case XML_ENTITY_NODE:
        case XML_ENTITY_DECL: return ntEntity;
        case XML_PI_NODE: return ntProcessingInstr;
        case XML_COMMENT_NODE: return ntComment;
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE: return ntDocument;
        case XML_DOCUMENT_TYPE_NODE:
        case XML_DTD_NODE: return ntDocType;
        case XML_DOCUMENT_FRAG_NODE: return ntDocFragment;
        case XML_NOTATION_NODE: return ntNotation;
        default: return ntReserved;
        }
    }

    // Text, CDATA, comment and document nodes get fixed DOM names. Elements get their qualified
    // name, and every other type gets the raw libxml2 name.
    String NodeName() override {
        switch (N->type) {
        case XML_TEXT_NODE: return u"#text";
        case XML_CDATA_SECTION_NODE: return u"#cdata-section";
        case XML_COMMENT_NODE: return u"#comment";
        case XML_DOCUMENT_NODE: return u"#document";
        default: break;
        }
        return N->type == XML_ELEMENT_NODE ? ElementName(N) : FromX(N->name);
    }
    // Both split at the first colon: "x:item" gives local name "item" and prefix "x", and "item"
    // gives "item" and an empty prefix.
    String LocalName() override {
        String name = NodeName();
        auto colon = name.find(u':');
        return colon == String::npos ? name : name.substr(colon + 1);
    }
    String Prefix() override {
        String name = NodeName();
        auto colon = name.find(u':');
        return colon == String::npos ? String() : name.substr(0, colon);
    }

    // A non-element yields its NodeValue, except the document, which yields empty text. An element
    // with no children yields empty text, and one whose sole child is text or CDATA yields that
    // content. Anything else, such as <a>hi<b/></a>, throws.
    String Text() override {
        if (N->type != XML_ELEMENT_NODE) return N->type == XML_DOCUMENT_NODE ? String() : NodeValue().AsString();
        if (!N->children) return String();
        if (N->children == N->last && IsTextLike(N->children)) return FromX(N->children->content);
        DocError(Format(u"Element \"%s\" does not contain a single text node", {NodeName()}));
    }
    // Every child is released, so existing handles to them stay usable. Then one fresh text node
    // is added, or none when Value is empty.
    void SetText(const String& Value) override {
        if (N->type != XML_ELEMENT_NODE) return SetNodeValue(Value);
        while (N->children) S->Release(N->children);
        if (!Value.empty()) {
            std::string v = UTF8Encode(Value);
            LinkChild(N, nullptr, xmlNewDocTextLen(S->Doc, X(v), int(v.size())));
        }
    }
    // An element with children goes through Text() and may therefore throw; a childless element
    // gives null. For an attribute, libxml2 allocates the content string, which is copied and then
    // freed.
    Variant NodeValue() override {
        switch (N->type) {
        case XML_ELEMENT_NODE: return N->children ? Variant(Text()) : Variant::MakeNull();
        case XML_DOCUMENT_NODE: return Variant::MakeNull();
        case XML_ATTRIBUTE_NODE: {
            xmlChar* v = xmlNodeGetContent(N);
            String r = FromX(v);
            xmlFree(v);
            return r;
        }
        default: return FromX(N->content);
        }
    }
    void SetNodeValue(const Variant& Value) override {
        // Null and empty variants are both written as an empty string.
        String text = Value.IsNull() || Value.IsEmpty() ? String() : Value.AsString();
        switch (N->type) {
        case XML_ELEMENT_NODE: return SetText(text);
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: xmlNodeSetContent(N, X(UTF8Encode(text))); return;
        // Attributes, documents, entity references and the like end up here.
        default: DocError(Format(u"Node \"%s\" has no value to set", {NodeName()}));
        }
    }

    IXMLNodeListPtr ChildNodes() override;

    // A missing attribute and a non-element both yield an empty string; only HasAttribute tells an
    // absent attribute from an empty one.
    String Attributes(const String& AttrName) override {
        if (N->type != XML_ELEMENT_NODE) return String();
        xmlChar* v = xmlGetProp(N, X(UTF8Encode(AttrName)));
        String r = FromX(v);
        if (v) xmlFree(v);
        return r;
    }
    void SetAttributes(const String& AttrName, const String& Value) override {
        if (N->type != XML_ELEMENT_NODE) DocError(u"Only elements have attributes");
        // Only setting validates the name. Lookups and removals use the raw encoding, so an
        // invalid name simply matches nothing.
        xmlSetProp(N, X(ValidName(AttrName)), X(UTF8Encode(Value)));
    }
    bool HasAttribute(const String& AttrName) override {
        return N->type == XML_ELEMENT_NODE && xmlHasProp(N, X(UTF8Encode(AttrName))) != nullptr;
    }
    void RemoveAttribute(const String& AttrName) override {
        if (N->type == XML_ELEMENT_NODE) xmlUnsetProp(N, X(UTF8Encode(AttrName)));
    }
    bool HasChildNodes() override { return IsContainer() && N->children != nullptr; }
    bool IsTextElement() override {
        return N->type == XML_ELEMENT_NODE && N->children && N->children == N->last && IsTextLike(N->children);
    }
    IXMLNodePtr ParentNode() override { return N->parent ? S->Wrap(N->parent) : nullptr; }
    IXMLNodePtr NextSibling() override { return N->next ? S->Wrap(N->next) : nullptr; }
    IXMLNodePtr PreviousSibling() override { return N->prev ? S->Wrap(N->prev) : nullptr; }

    // Index -1 appends. With children A,B,C, Index 1 inserts before B, and Index 5 walks past the
    // end, leaves before null and appends.
    IXMLNodePtr AddChild(const String& TagName, Integer Index = -1) override {
        if (!IsContainer()) DocError(Format(u"Node \"%s\" cannot have child nodes", {NodeName()}));
        // A document holds one element at most, so adding a second top-level element throws.
        if (N->type == XML_DOCUMENT_NODE && xmlDocGetRootElement(S->Doc))
            DocError(u"Only one top level element is allowed in a document");
        xmlNodePtr child = xmlNewDocNode(S->Doc, nullptr, X(ValidName(TagName)), nullptr);
        xmlNodePtr before = nullptr;
        if (Index >= 0) {
            before = N->children;
            for (Integer i = 0; before && i < Index; ++i) before = before->next;
        }
        LinkChild(N, before, child);
        return S->Wrap(child);
    }

    // Null once the document object is gone, even though this handle and its tree stay usable.
    IXMLDocumentPtr OwnerDocument() override { return S->Owner.lock(); }

    // The document node is written whole, declaration included; any other node is dumped alone at
    // level 0. Indentation follows doNodeAutoIndent, from the owner or from the orphaned snapshot.
    String XML() override {
        if (N->type == XML_DOCUMENT_NODE) {
            xmlChar* mem = nullptr;
            int size = 0;
            xmlDocDumpFormatMemoryEnc(S->Doc, &mem, &size, nullptr, S->Options().Contains(doNodeAutoIndent));
            String r = mem ? UTF8ToString(reinterpret_cast<const char*>(mem), std::size_t(size)) : String();
            xmlFree(mem);
            return r;
        }
        xmlBufferPtr buf = xmlBufferCreate();
        xmlNodeDump(buf, S->Doc, N, 0, S->Options().Contains(doNodeAutoIndent));
        String r = UTF8ToString(reinterpret_cast<const char*>(xmlBufferContent(buf)), std::size_t(xmlBufferLength(buf)));
        xmlBufferFree(buf);
        return r;
    }
};

// A live view with no copying: every call walks the parent's current children. Counts and indices
// therefore reflect edits made through other handles, and index access costs time proportional to
// the index.
class TXMLNodeListImpl : public IXMLNodeList {
public:
    std::shared_ptr<TXMLNodeImpl> P; // the node whose children these are

    explicit TXMLNodeListImpl(std::shared_ptr<TXMLNodeImpl> parent) : P(std::move(parent)) {}

    // Non-containers get a null parent, so their list reads as empty and insertion into it throws.
    xmlNodePtr Parent() const { return P->IsContainer() ? P->N : nullptr; }
    TXMLDocState& S() const { return *P->S; }

    // A negative index gives null even though the loop does not run; an index past the end runs
    // off the list and also gives null.
    xmlNodePtr At(Integer Index) {
        xmlNodePtr c = Parent() ? Parent()->children : nullptr;
        for (Integer i = 0; c && i < Index; ++i) c = c->next;
        return Index >= 0 ? c : nullptr;
    }
    // Only elements match, and the first one in document order wins. The name is the qualified
    // one, so "x:item" does not find an unprefixed "item".
    xmlNodePtr Named(const String& Name) {
        for (xmlNodePtr c = Parent() ? Parent()->children : nullptr; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && ElementName(c) == Name) return c;
        return nullptr;
    }

    Integer Count() override {
        Integer n = 0;
        for (xmlNodePtr c = Parent() ? Parent()->children : nullptr; c; c = c->next) ++n;
        return n;
    }
    IXMLNodePtr Nodes(Integer Index) override {
        xmlNodePtr c = At(Index);
        if (!c) DocError(Format(u"List index out of bounds (%d)", {Index}));
        return S().Wrap(c);
    }
    // When the child is missing: with doNodeAutoCreate it is appended through AddChild, which
    // validates the name; otherwise this throws. FindNode returns null instead.
    IXMLNodePtr Nodes(const String& Name) override {
        if (xmlNodePtr c = Named(Name)) return S().Wrap(c);
        if (S().Options().Contains(doNodeAutoCreate)) return P->AddChild(Name);
        DocError(Format(u"Node \"%s\" not found", {Name}));
    }
    IXMLNodePtr FindNode(const String& Name) override {
        xmlNodePtr c = Named(Name);
        return c ? S().Wrap(c) : nullptr;
    }
    IXMLNodePtr First() override {
        xmlNodePtr c = Parent() ? Parent()->children : nullptr;
        return c ? S().Wrap(c) : nullptr;
    }
    IXMLNodePtr Last() override {
        xmlNodePtr c = Parent() ? Parent()->last : nullptr;
        return c ? S().Wrap(c) : nullptr;
    }
    Integer IndexOfNode(xmlNodePtr n) {
        Integer i = 0;
        for (xmlNodePtr c = Parent() ? Parent()->children : nullptr; c; c = c->next, ++i)
            if (c == n) return i;
        return -1;
    }
    // A node from another IXMLNode implementation, or one that is not a child here, gives -1.
    Integer IndexOf(const IXMLNodePtr& Node) override {
        auto* impl = dynamic_cast<TXMLNodeImpl*>(Node.get());
        return impl ? IndexOfNode(impl->N) : -1;
    }
    Integer IndexOf(const String& Name) override {
        xmlNodePtr c = Named(Name);
        return c ? IndexOfNode(c) : -1;
    }

    // Every check runs before anything is relinked, so a refused insert leaves the tree untouched.
    // Text, CDATA and entity references may go only under elements; attributes, documents and
    // fragments are never accepted.
    xmlNodePtr Insertable(const IXMLNodePtr& Node) {
        auto* impl = dynamic_cast<TXMLNodeImpl*>(Node.get());
        if (!impl) DocError(u"Cannot insert a null node");
        if (!Parent()) DocError(Format(u"Node \"%s\" cannot have child nodes", {P->NodeName()}));
        if (impl->S != P->S) DocError(u"The node belongs to another document");
        xmlNodePtr n = impl->N;
        switch (n->type) {
        case XML_ELEMENT_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_ENTITY_REF_NODE:
            if (Parent()->type == XML_ELEMENT_NODE) break;
            [[fallthrough]];
        default: DocError(Format(u"A node \"%s\" cannot be inserted here", {impl->NodeName()}));
        }
        // Walks up from the target parent. Inserting A into its own child B finds A among B's
        // ancestors and throws.
        for (xmlNodePtr a = Parent(); a; a = a->parent)
            if (a == n) DocError(u"A node cannot be inserted into itself or its own descendants");
        if (n->type == XML_ELEMENT_NODE && Parent()->type == XML_DOCUMENT_NODE) {
            xmlNodePtr root = xmlDocGetRootElement(S().Doc);
            // The existing root may be moved among the document's children because it compares
            // equal to n.
            if (root && root != n) DocError(u"Only one top level element is allowed in a document");
        }
        return n;
    }
    void Place(xmlNodePtr n, xmlNodePtr before) {
        // Inserting a node before itself would unlink its own anchor, so that case does nothing.
        if (n == before) return;
        // The node may sit under another parent or be detached. Either way it is unlinked, and it
        // is dropped from Detached because the tree now owns it.
        xmlUnlinkNode(n);
        S().Adopted(n);
        LinkChild(Parent(), before, n);
    }
    Integer Add(const IXMLNodePtr& Node) override {
        xmlNodePtr n = Insertable(Node);
        Place(n, nullptr);
        // The node was appended, so its index is the new count minus one.
        return Count() - 1;
    }
    void Insert(Integer Index, const IXMLNodePtr& Node) override {
        xmlNodePtr n = Insertable(Node);
        // A negative index, or one past the end (At gives null), appends.
        Place(n, Index < 0 ? nullptr : At(Index));
    }
    Integer Remove(const IXMLNodePtr& Node) override {
        Integer i = IndexOf(Node);
        // Only a node that is a child of this list is released. The return is its former index, or
        // -1.
        if (i >= 0) S().Release(static_cast<TXMLNodeImpl*>(Node.get())->N);
        return i;
    }
    Integer Delete(Integer Index) override {
        xmlNodePtr c = At(Index);
        if (!c) DocError(Format(u"List index out of bounds (%d)", {Index}));
        S().Release(c);
        return Index;
    }
    Integer Delete(const String& Name) override {
        xmlNodePtr c = Named(Name);
        if (!c) return -1;
        // The index must be taken before Release, because afterwards the node is no longer a
        // child.
        Integer i = IndexOfNode(c);
        S().Release(c);
        return i;
    }
    // Releases the first child until none are left; handles to released children stay valid.
    void Clear() override {
        while (Parent() && Parent()->children) S().Release(Parent()->children);
    }
};

// Builds a fresh list on each call. shared_from_this requires that the handle is owned by a
// shared_ptr, which holds for handles from Wrap.
IXMLNodeListPtr TXMLNodeImpl::ChildNodes() { return std::make_shared<TXMLNodeListImpl>(shared_from_this()); }

// Nothing outside the text given is ever read: no DTD, no external entity, no network.
xmlParserInputPtr RefuseExternal(const char* URL, const char*, xmlParserCtxtPtr ctxt) {
    // The parameters are ignored; every request gets null, which the parser treats as a failed
    // load of that resource.
    return nullptr;
}

// Whitespace between elements is layout, not content: dropping it lets a loaded and a built
// document look the same and be indented afresh on saving.
void StripLayoutWhitespace(xmlNodePtr root) {
    // Blank text is dropped only from nodes that have at least one element child. <a>  </a> keeps
    // its spaces, <a> <b/> </a> loses both blank nodes, and non-blank mixed text is kept. This
    // runs before any handle exists, so freeing right away is fine.
    std::vector<xmlNodePtr> stack{root};
    while (!stack.empty()) {
        xmlNodePtr n = stack.back();
        stack.pop_back();
        bool hasElement = false;
        for (xmlNodePtr c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) hasElement = true;
        for (xmlNodePtr c = n->children; c;) {
            // next is saved first because c may be freed below.
            xmlNodePtr next = c->next;
            if (hasElement && c->type == XML_TEXT_NODE && IsBlank(c->content)) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            } else if (c->type == XML_ELEMENT_NODE) {
                stack.push_back(c);
            }
            c = next;
        }
    }
}

} // namespace

// operator[] creates an empty slot on a node's first lookup. A live handle is reused; otherwise a
// new one takes the slot. shared_from_this needs the state to be owned by a shared_ptr.
std::shared_ptr<TXMLNodeImpl> TXMLDocState::Wrap(xmlNodePtr n) {
    auto& slot = Handles[n];
    if (auto h = slot.lock()) return h;
    auto h = std::make_shared<TXMLNodeImpl>(shared_from_this(), n);
    slot = h;
    return h;
}

// ---------------------------------------------------------------------------------------------

TXMLDocument::TXMLDocument(TComponent* AOwner) : TComponent(AOwner) {}
// Only stores the name; nothing is read until SetActive(true) or LoadFromFile.
TXMLDocument::TXMLDocument(const String& AFileName) : TComponent(nullptr), FFileName(AFileName) {}

TXMLDocument::~TXMLDocument() {
    // Handles that outlive the document keep using the options it had.
    if (FState) FState->OptionsWhenOrphaned = FOptions;
}

// Every member that needs the tree comes through here, so an inactive document throws "No active
// document".
TXMLDocState& TXMLDocument::State() {
    if (!FState) DocError(u"No active document");
    return *FState;
}

bool TXMLDocument::Active() { return FState != nullptr; }

// Deactivating orphans the state: open handles keep it and its tree. Activating with a file name
// loads that file; otherwise it creates an empty version 1.0 document with no root. weak_from_this
// needs this object to be owned by a shared_ptr, as it is in the factory functions below.
void TXMLDocument::SetActive(bool Value) {
    if (Value == Active()) return;
    if (!Value) {
        FState->OptionsWhenOrphaned = FOptions;
        FState->Owner.reset();
        FState.reset();
        return;
    }
    if (!FFileName.empty()) return LoadFromFile(FFileName);
    auto st = std::make_shared<TXMLDocState>();
    st->Doc = xmlNewDoc(X("1.0"));
    st->Owner = weak_from_this();
    FState = std::move(st);
}

String TXMLDocument::Version() { return FromX(State().Doc->version); }
// The old string is freed and a copy of the new one is stored.
void TXMLDocument::SetVersion(const String& Value) {
    xmlDocPtr d = State().Doc;
    if (d->version) xmlFree(const_cast<xmlChar*>(d->version));
    d->version = xmlStrdup(X(UTF8Encode(Value)));
}
String TXMLDocument::Encoding() { return FromX(State().Doc->encoding); }
void TXMLDocument::SetEncoding(const String& Value) {
    xmlDocPtr d = State().Doc;
    if (d->encoding) xmlFree(const_cast<xmlChar*>(d->encoding));
    // An empty value clears the encoding, and Serialize then writes UTF-8 with no encoding in the
    // declaration.
    d->encoding = Value.empty() ? nullptr : xmlStrdup(X(UTF8Encode(Value)));
}

IXMLNodePtr TXMLDocument::DocumentElement() {
    xmlNodePtr root = xmlDocGetRootElement(State().Doc);
    return root ? State().Wrap(root) : nullptr;
}

// Passing the current root does nothing. Otherwise the old root is released, with its handles
// surviving, and the new node goes through ChildNodes()->Add, so all insertion checks apply. A
// null value just removes the root.
void TXMLDocument::SetDocumentElement(const IXMLNodePtr& Value) {
    TXMLDocState& st = State();
    if (xmlNodePtr old = xmlDocGetRootElement(st.Doc)) {
        if (Value && static_cast<TXMLNodeImpl*>(Value.get())->N == old) return;
        st.Release(old);
    }
    if (Value) ChildNodes()->Add(Value);
}

IXMLNodePtr TXMLDocument::Node() { return State().Wrap(State().DocNode()); }
IXMLNodeListPtr TXMLDocument::ChildNodes() { return Node()->ChildNodes(); }

// The one entry point that activates the document itself. A second top-level element is still
// refused by the node's AddChild.
IXMLNodePtr TXMLDocument::AddChild(const String& TagName) {
    if (!Active()) SetActive(true);
    return Node()->AddChild(TagName);
}

IXMLNodePtr TXMLDocument::CreateElement(const String& TagName) { return CreateNode(TagName, ntElement); }

// New nodes start unlinked and are recorded in Detached, so a node that is never inserted is freed
// with the state; Place removes it from the list once it is linked. Element and PI names are
// validated, while text, CDATA and comment data are taken as is. A PI gets no content.
IXMLNodePtr TXMLDocument::CreateNode(const String& NameOrData, TNodeType NodeType) {
    TXMLDocState& st = State();
    std::string v = UTF8Encode(NameOrData);
    xmlNodePtr n = nullptr;
    switch (NodeType) {
    case ntElement: n = xmlNewDocNode(st.Doc, nullptr, X(ValidName(NameOrData)), nullptr); break;
    case ntText: n = xmlNewDocTextLen(st.Doc, X(v), int(v.size())); break;
    case ntCData: n = xmlNewCDataBlock(st.Doc, X(v), int(v.size())); break;
    case ntComment: n = xmlNewDocComment(st.Doc, X(v)); break;
    case ntProcessingInstr: n = xmlNewDocPI(st.Doc, X(ValidName(NameOrData)), nullptr); break;
    default: DocError(u"Nodes of this type cannot be created");
    }
    st.Detached.push_back(n);
    return st.Wrap(n);
}

// Inactive, or no children at all; a document holding only a comment does not count as empty.
bool TXMLDocument::IsEmptyDoc() { return !Active() || !FState->Doc->children; }

// The tree is parsed completely before the state is replaced, so a failed parse leaves the current
// document as it was. The size check is there because libxml2 takes the length as an int.
void TXMLDocument::Load(const AnsiString& Bytes, const char* ForcedEncoding, const String& Url) {
    if (Bytes.size() > std::size_t(INT_MAX)) throw EDOMParseError(u"document too large", 0, 0);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw EOutOfMemory(u"Out of memory");
    // Installed once and for good: swapping it per parse would race between threads.
    static const bool refusing = (xmlSetExternalEntityLoader(RefuseExternal), true);
    (void)refusing;
    std::string url = UTF8Encode(Url);
    // NOERROR and NOWARNING keep libxml2 from printing; the error is read from the context
    // afterwards. A non-empty Url is passed as the document's base name.
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, Bytes.data(), int(Bytes.size()), url.empty() ? nullptr : url.c_str(),
                                      ForcedEncoding, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Both a null result and a document without the well-formed flag count as failure, and in
    // either case no state is replaced.
    if (!doc || !ctxt->wellFormed) {
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        String reason = err && err->message ? Str(err->message) : String(u"malformed document");
        while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u' ')) reason.pop_back();
        int line = err ? err->line : 0, col = err ? err->int2 : 0;
        if (doc) xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        throw EDOMParseError(reason, line, col);
    }
    xmlFreeParserCtxt(ctxt);
    StripLayoutWhitespace(reinterpret_cast<xmlNodePtr>(doc));
    auto st = std::make_shared<TXMLDocState>();
    st->Doc = doc;
    st->Owner = weak_from_this();
    // The previous state is orphaned with a snapshot of the options, so its handles still work on
    // the old tree.
    if (FState) {
        FState->OptionsWhenOrphaned = FOptions;
        FState->Owner.reset();
    }
    FState = std::move(st);
}

// Reads the whole file and passes its name for error messages. FFileName changes only after a
// successful parse.
void TXMLDocument::LoadFromFile(const String& AFileName) {
    TFileStream f(AFileName, fmOpenRead | fmShareDenyWrite);
    AnsiString bytes(std::size_t(f.Size()), '\0');
    if (!bytes.empty()) f.ReadBuffer(bytes.data(), Integer(bytes.size()));
    Load(bytes, nullptr, AFileName);
    FFileName = AFileName;
}

void TXMLDocument::LoadFromStream(TStream* Stream) {
    // Reads from the current position to the end; a negative remainder is treated as nothing left.
    Int64 avail = Stream->Size() - Stream->Position();
    if (avail < 0) avail = 0;
    if (avail > INT_MAX) throw EDOMParseError(u"document too large", 0, 0);
    AnsiString bytes(std::size_t(avail), '\0');
    if (avail) Stream->ReadBuffer(bytes.data(), Integer(avail));
    Load(bytes, nullptr, String());
}

// A String is encoded to UTF-8 and parsed as UTF-8, overriding any encoding the declaration names.
// The byte overload lets the parser detect the encoding itself.
void TXMLDocument::LoadFromXML(const String& XML) { Load(UTF8Encode(XML), "UTF-8", String()); }
void TXMLDocument::LoadFromXML(const AnsiString& XMLBytes) { Load(XMLBytes, nullptr, String()); }

// With a declared encoding, and not ForText, libxml2 converts the output to that encoding.
// Otherwise the output is UTF-8, for instance when SaveToXML is called on an ISO-8859-1 document:
// the bytes are UTF-8 while the declaration still names ISO-8859-1.
AnsiString TXMLDocument::Serialize(bool ForText) {
    TXMLDocState& st = State();
    int format = FOptions.Contains(doNodeAutoIndent) ? 1 : 0;
    if (st.Doc->encoding && !ForText) {
        xmlChar* mem = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(st.Doc, &mem, &size, reinterpret_cast<const char*>(st.Doc->encoding), format);
        // libxml2 hands back no buffer when it cannot write in that encoding.
        if (!mem) DocError(Format(u"The document cannot be written in the encoding \"%s\"", {Encoding()}));
        AnsiString out(reinterpret_cast<const char*>(mem), std::size_t(size));
        xmlFree(mem);
        return out;
    }
    // UTF-8 text. The declaration is written here so that it keeps the declared encoding (or
    // none), which libxml2 would replace by the one it writes in.
    AnsiString out = "<?xml version=\"" + std::string(st.Doc->version ? reinterpret_cast<const char*>(st.Doc->version) : "1.0") + "\"";
    if (st.Doc->encoding) out += " encoding=\"" + std::string(reinterpret_cast<const char*>(st.Doc->encoding)) + "\"";
    // Only standalone 1 is written, as "yes"; any other value writes no standalone attribute.
    if (st.Doc->standalone == 1) out += " standalone=\"yes\"";
    out += "?>\n";
    xmlBufferPtr buf = xmlBufferCreate();
    // XML_SAVE_NO_DECL stops libxml2 from adding a second declaration after the one built above.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", (format ? XML_SAVE_FORMAT : 0) | XML_SAVE_NO_DECL);
    if (!save) {
        xmlBufferFree(buf);
        DocError(u"The document cannot be written");
    }
    xmlSaveDoc(save, st.Doc);
    xmlSaveClose(save);
    out.append(reinterpret_cast<const char*>(xmlBufferContent(buf)), std::size_t(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return out;
}

// An empty name falls back to FFileName, which is left unchanged. A nonzero result from
// WriteFileAtomically is passed to strerror for the message.
void TXMLDocument::SaveToFile(const String& AFileName) {
    String name = AFileName.empty() ? FFileName : AFileName;
    if (name.empty()) DocError(u"No file name to save the document to");
    AnsiString bytes = Serialize(false);
    if (int err = WriteFileAtomically(UTF8Encode(name), bytes.data(), bytes.size()))
        throw EFCreateError(Format(u"Cannot create file \"%s\". %s", {name, Str(std::strerror(err))}));
}

void TXMLDocument::SaveToStream(TStream* Stream) {
    AnsiString bytes = Serialize(false);
    // Empty output writes nothing to the stream.
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), Integer(bytes.size()));
}

String TXMLDocument::SaveToXML() { return UTF8Decode(Serialize(true)); }

// An active empty document carrying the given version and no root element. make_shared is needed
// because SetActive calls weak_from_this.
IXMLDocumentPtr NewXMLDocument(const String& Version) {
    auto doc = std::make_shared<TXMLDocument>();
    doc->SetActive(true);
    doc->SetVersion(Version);
    return doc;
}

// A failed load throws, and the half-built document is released with the shared_ptr.
IXMLDocumentPtr LoadXMLDocument(const String& FileName) {
    auto doc = std::make_shared<TXMLDocument>();
    doc->LoadFromFile(FileName);
    return doc;
}

IXMLDocumentPtr LoadXMLData(const String& XMLData) {
    auto doc = std::make_shared<TXMLDocument>();
    doc->LoadFromXML(XMLData);
    return doc;
}
