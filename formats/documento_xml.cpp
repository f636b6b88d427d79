#include "formats/documento_xml.h"
#include "formats/documento_xml_1252.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory_resource>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "base/errores.h"
#include "formats/documento_xml_crudo.h"
#include "formats/documento_xml_mensajes.h"
#include "formats/windows1252.h"

namespace tov {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRoot = "Centro";

// No network, and big line numbers kept exactly. Never DTDLOAD or NOENT: those would read
// external DTDs and entities. No HUGE either, so libxml2's limits on entity expansion
// hold. Errors come through our structured handler, never printed. COMPACT keeps short texts
// (most attribute values) inside their nodes: a large document is a third fewer allocations.
// It forbids editing those text nodes, which nothing here does: the tree is read, and whole
// nodes are removed or added.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_NOERROR |
                              XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

// libxml2 keeps an element's line in 16 bits; this value means "65535 or more".
constexpr unsigned kLineSaturated = 65535;

std::string displayName(const fs::path& file) {
  const std::u8string u8 = file.u8string();
  return std::string(u8.begin(), u8.end());
}

// The first problem met while parsing; later ones are usually consequences of it.
struct Problem {
  enum Kind { None, NotWellFormed, ExternalEntity, TooMuchExpansion } kind = None;
  ParseError error;  // where; for NotWellFormed, what libxml2 said
};

// In a load of elements, each element's attributes are kept compactly beside the tree, in
// memory the document owns: libxml2 would give every attribute an attribute node and a text
// node, most of a large document's memory and parse time. The element's _private points
// to them; libxml2 leaves that field to applications.
struct CompactAttribute {
  const xmlChar* name;    // local name and prefix from the document's dictionary, which
  const xmlChar* prefix;  // lives as long as the document
  std::string_view value;  // UTF-8, as the parser gives it
  // The value still holds entity and character references, replaced when it is read, as
  // libxml2 replaces them reading an attribute node: a document that repeats a long entity
  // in many attributes is never held expanded.
  bool references;
  // The local name's length: most names asked for are told apart by it alone.
  std::uint32_t nameLength;
};
struct CompactAttributes {
  const CompactAttribute* items;
  std::size_t count;
};

// What the parse records, reached from every parser context through _private (the
// contexts libxml2 makes for entity content copy it).
struct ParseState {
  xmlParserCtxtPtr main = nullptr;
  Problem first;
  // Every load checks the whole document; what it builds inside the root depends on this.
  XmlDocument::Keep keep = XmlDocument::Keep::Everything;
  int depth = 0;  // elements open in the main document
  std::pmr::memory_resource* attributeStore = nullptr;  // for a load of elements
  // What entity references add to the attributes' values of the whole document, and each
  // entity's text length, measured once.
  std::uint64_t expansion = 0;
  std::unordered_map<const xmlEntity*, std::uint64_t> entityLengths;

  // An element of the main document that the load does not build: anything inside the root
  // for a root-only load, anything below the third level for a load of the top elements.
  bool skipsElement(void* ctx) const {
    if (ctx != main) return false;
    return (keep == XmlDocument::Keep::RootAndOutside && depth >= 1) ||
           (keep == XmlDocument::Keep::TopElements && depth >= 3);
  }
  // Text, comments and the like inside the root, which only a full load builds.
  bool skipsContent(void* ctx) const {
    return keep != XmlDocument::Keep::Everything && ctx == main && depth >= 1;
  }

  void note(Problem::Kind kind, ParseError error) {
    if (first.kind != Problem::None) return;
    first = {kind, std::move(error)};
  }
  void note(Problem::Kind kind, int line) {
    ParseError where;
    where.line = line;
    note(kind, std::move(where));
  }
};

ParseState* stateOf(void* ctx) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  return ctxt ? static_cast<ParseState*>(ctxt->_private) : nullptr;
}

// Where the parse stands now in the main document (the contexts that parse the text of
// an internal entity count lines within that text).
int currentLine(ParseState& state, xmlParserCtxtPtr ctxt) {
  xmlParserCtxtPtr where = state.main ? state.main : ctxt;
  return where->input ? where->input->line : 0;
}
int currentColumn(ParseState& state, xmlParserCtxtPtr ctxt) {
  xmlParserCtxtPtr where = state.main ? state.main : ctxt;
  return where->input ? where->input->col : 0;
}

std::string oneLine(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// What the user is told comes from the code and the names libxml2 gives beside its message.
ParseError parseError(const xmlError& error, int line, int column) {
  ParseError e;
  e.code = error.code;
  if (error.str1) e.name1 = error.str1;
  if (error.str2) e.name2 = error.str2;
  e.number = error.int1;
  e.line = line;
  e.column = column;
  e.detail = oneLine(error.message);
  return e;
}

void onError(void*, xmlErrorPtr error) {
  if (!error || error->level < XML_ERR_ERROR) return;  // warnings do not stop a load
  auto* ctxt = static_cast<xmlParserCtxtPtr>(error->ctxt);
  ParseState* state = stateOf(ctxt);
  if (!state) return;
  const bool inMain = ctxt == state->main;
  const int line = inMain ? error->line : currentLine(*state, ctxt);
  const int column = inMain ? error->int2 : currentColumn(*state, ctxt);
  // An attribute value may not name an external or unparsed entity: libxml2 says so as a
  // well-formedness error, which we report as the external entity it is.
  if (error->code == XML_ERR_ENTITY_IS_EXTERNAL || error->code == XML_ERR_UNPARSED_ENTITY)
    state->note(Problem::ExternalEntity, line);
  else
    state->note(Problem::NotWellFormed, parseError(*error, line, column));
}

bool isExternal(const xmlEntity* entity) {
  return entity && (entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
                    entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY ||
                    entity->etype == XML_EXTERNAL_PARAMETER_ENTITY);
}

// Without NOENT libxml2 never reads an external entity; it hands the reference to this
// callback instead, where we record it and stop.
void onReference(void* ctx, const xmlChar* name) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (ParseState* state = stateOf(ctxt); state && name && name[0] != '#') {
    xmlDocPtr doc = state->main->myDoc ? state->main->myDoc : ctxt->myDoc;
    if (isExternal(xmlGetDocEntity(doc, name))) {
      state->note(Problem::ExternalEntity, currentLine(*state, ctxt));
      xmlStopParser(ctxt);
      return;
    }
  }
  if (ParseState* state = stateOf(ctxt); state && state->skipsContent(ctx)) return;
  xmlSAX2Reference(ctx, name);
}

// A reference to an external parameter entity (%name; in the internal subset) is skipped
// by libxml2 without NOENT or DTDLOAD; it comes through this lookup, right after its ';'.
// Declaring an entity makes the same lookup, but never right after a ';'.
xmlEntityPtr onParameterEntity(void* ctx, const xmlChar* name) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  xmlEntityPtr entity = xmlSAX2GetParameterEntity(ctx, name);
  ParseState* state = stateOf(ctxt);
  if (state && isExternal(entity) && ctxt->input && ctxt->input->cur > ctxt->input->base &&
      ctxt->input->cur[-1] == ';') {
    state->note(Problem::ExternalEntity, currentLine(*state, ctxt));
    xmlStopParser(ctxt);
    return nullptr;
  }
  return entity;
}

// A value that still points into the parser's input is the text as it stands; one the parser
// had to copy may hold references.
bool holdsReferences(const xmlChar* value, const xmlChar* end) {
  return *end == 0 && std::memchr(value, '&', static_cast<std::size_t>(end - value)) != nullptr;
}

// The value is copied to `copy`.
CompactAttribute compactAttribute(char* copy, const xmlChar** attribute) {
  const xmlChar* value = attribute[3];
  const xmlChar* end = attribute[4];
  const auto size = static_cast<std::size_t>(end - value);
  std::memcpy(copy, value, size);
  const bool references = holdsReferences(value, end);
  const auto* name = reinterpret_cast<const char*>(attribute[0]);
  const auto nameLength = static_cast<std::uint32_t>(std::strlen(name));
  return {attribute[0], attribute[1], {copy, size}, references, nameLength};
}

// What internal entities may add to one attribute's value. Literal text is not limited; a
// value that references make larger than this is refused like an entity bomb.
constexpr std::size_t kMaxExpansion = 1 << 20;

// The text of a list of text nodes and entity references, as xmlNodeListGetString(…, 1)
// gives it, but in time linear in its length (that call appends piece by piece) and with
// what references add counted against kMaxExpansion.
void expandList(const xmlNode* node, const xmlDoc* doc, std::string& out, std::size_t& added,
                bool inReference) {
  for (; node; node = node->next) {
    if (node->type == XML_ENTITY_REF_NODE) {
      xmlEntityPtr entity = xmlGetDocEntity(doc, node->name);
      if (entity) {
        expandList(entity->children, doc, out, added, true);
      } else if (node->content) {
        const std::size_t n = std::strlen(reinterpret_cast<const char*>(node->content));
        out.append(reinterpret_cast<const char*>(node->content), n);
        added += n;
      }
    } else if (node->content) {
      const std::size_t n = std::strlen(reinterpret_cast<const char*>(node->content));
      out.append(reinterpret_cast<const char*>(node->content), n);
      if (inReference) added += n;
    }
    if (added > kMaxExpansion) return;
  }
}

std::string expandAttribute(const xmlNode* element, const xmlNode* list) {
  std::string text;
  std::size_t added = 0;
  expandList(list, element->doc, text, added, false);
  if (added > kMaxExpansion) {
    // load() left the file's name in the document's own name field.
    const char* file = element->doc && element->doc->name ? element->doc->name : "";
    throw ErrorXml("Las entidades añaden más de 1 MB a un atributo del elemento " +
                   std::string(reinterpret_cast<const char*>(element->name)) +
                   ": el documento se rechaza como una bomba de entidades. " +
                   whereInFile(file, XmlNode(const_cast<xmlNode*>(element)).line()));
  }
  return text;
}

// What internal entities may add to the attributes of the whole document. Each attribute's
// own bound still lets many attributes that each repeat a long entity grow memory without end
// once they are read; this is counted while parsing, so such a document is refused before
// any of it is used. Literal text and character references do not count.
constexpr std::uint64_t kMaxDocumentExpansion = std::uint64_t(64) << 20;

std::uint64_t plus(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t textLength(const xmlNode* node, const xmlDoc* doc, ParseState& state);

// The length of an entity's text with the references in it replaced, as expandList builds
// it; each entity is measured once, so nested entities cost their size, not their expansion.
std::uint64_t entityLength(const xmlEntity* entity, const xmlDoc* doc, ParseState& state) {
  // Already measured, or being measured: a loop, which libxml2 refuses before we get here.
  if (auto [it, inserted] = state.entityLengths.try_emplace(entity, 0); !inserted) return it->second;
  const std::uint64_t n = textLength(entity->children, doc, state);
  // Looked up again: measuring the entity's own references may have grown the table.
  state.entityLengths[entity] = n;
  return n;
}

std::uint64_t referenceLength(const xmlNode* reference, const xmlDoc* doc, ParseState& state) {
  if (const xmlEntity* entity = xmlGetDocEntity(doc, reference->name))
    return entityLength(entity, doc, state);
  return reference->content ? std::strlen(reinterpret_cast<const char*>(reference->content)) : 0;
}

std::uint64_t textLength(const xmlNode* node, const xmlDoc* doc, ParseState& state) {
  std::uint64_t n = 0;
  for (; node; node = node->next) {
    if (node->type == XML_ENTITY_REF_NODE) n = plus(n, referenceLength(node, doc, state));
    else if (node->content) n = plus(n, std::strlen(reinterpret_cast<const char*>(node->content)));
  }
  return n;
}

// The value with its references replaced, through the same parse libxml2's tree uses.
std::string replaceReferences(const xmlNode* node, const CompactAttribute& a) {
  xmlNodePtr list = xmlStringLenGetNodeList(node->doc, reinterpret_cast<const xmlChar*>(a.value.data()),
                                            static_cast<int>(a.value.size()));
  struct Free {
    xmlNodePtr l;
    ~Free() { xmlFreeNodeList(l); }
  } free{list};
  return expandAttribute(node, list);
}

void keepAttributes(ParseState& state, xmlParserCtxtPtr ctxt, xmlNodePtr node, int count,
                    int defaulted, const xmlChar** attributes) {
  // Defaulted attributes come from a DTD's declarations, which the tree leaves out unless
  // asked to complete them.
  if ((ctxt->loadsubset & XML_COMPLETE_ATTRS) == 0) count -= defaulted;
  if (count <= 0) return;
  // One block per element: the list's header, its items, then the values' bytes.
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i)
    bytes += static_cast<std::size_t>(attributes[5 * i + 4] - attributes[5 * i + 3]);
  const std::size_t head =
      sizeof(CompactAttributes) + sizeof(CompactAttribute) * std::size_t(count);
  static_assert(alignof(CompactAttributes) <= alignof(CompactAttribute) &&
                sizeof(CompactAttributes) % alignof(CompactAttribute) == 0);
  auto* block = static_cast<char*>(
      state.attributeStore->allocate(head + bytes, alignof(CompactAttribute)));
  auto* items = reinterpret_cast<CompactAttribute*>(block + sizeof(CompactAttributes));
  char* values = block + head;
  for (int i = 0; i < count; ++i) {  // each: local name, prefix, URI, value, value end
    new (items + i) CompactAttribute(compactAttribute(values, attributes + 5 * i));
    values += items[i].value.size();
  }
  node->_private = new (block) CompactAttributes{items, std::size_t(count)};
}

// Whether any of the eight bytes of `word` is `byte`.
bool holds(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t x = word ^ (kOnes * byte);
  return ((x - kOnes) & ~x & (kOnes << 7)) != 0;
}

// From the end of a start tag at `p` back to its '<', taking one from `line` for each line
// break passed; false when the buffer starting at `base` no longer holds the '<'. Eight
// bytes at a time over the stretches that hold neither: every element's tag is walked.
bool backToTagStart(const xmlChar* base, const xmlChar* p, long& line) {
  if (*p == '<') return true;
  while (p > base) {
    if (p - base >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p - 8, sizeof word);
      if (!holds(word, '<') && !holds(word, '\n')) {
        p -= 8;
        continue;
      }
    }
    --p;
    if (*p == '\n') --line;
    else if (*p == '<') return true;
  }
  return false;
}

// Adds what references will add to the element's attributes when they are read (the same
// split into text and references as replaceReferences makes) and stops the parse past
// kMaxDocumentExpansion.
void countExpansion(ParseState& state, xmlParserCtxtPtr ctxt, int count, int defaulted,
                    const xmlChar** attributes) {
  if (state.first.kind != Problem::None || !ctxt->myDoc) return;
  // Defaulted attributes are left out as the tree leaves them out (see keepAttributes).
  if ((ctxt->loadsubset & XML_COMPLETE_ATTRS) == 0) count -= defaulted;
  for (int i = 0; i < count; ++i) {  // each: local name, prefix, URI, value, value end
    const xmlChar* value = attributes[5 * i + 3];
    const xmlChar* end = attributes[5 * i + 4];
    if (!holdsReferences(value, end)) continue;
    xmlNodePtr list = xmlStringLenGetNodeList(ctxt->myDoc, value, static_cast<int>(end - value));
    for (const xmlNode* n = list; n; n = n->next)
      if (n->type == XML_ENTITY_REF_NODE)
        state.expansion = plus(state.expansion, referenceLength(n, ctxt->myDoc, state));
    xmlFreeNodeList(list);
  }
  if (state.expansion <= kMaxDocumentExpansion) return;
  long line = currentLine(state, ctxt);
  if (ctxt == state.main && ctxt->input) {  // the line the element's start tag begins on
    long start = ctxt->input->line;
    if (backToTagStart(ctxt->input->base, ctxt->input->cur, start)) line = start;
  }
  state.note(Problem::TooMuchExpansion, static_cast<int>(line));
  xmlStopParser(ctxt);
}

// libxml2 gives an element the line where its start tag ends, and cuts it at 65535.
// Count back to the '<' so that a start tag over several lines reports its first line,
// and keep lines past 65535 in psvi, which nothing else uses on an element here.
void onStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                    const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                    int nbAttributes, int nbDefaulted, const xmlChar** attributes) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  ParseState* state = stateOf(ctxt);
  // Every load counts every element's attributes, the skipped ones too: all check alike.
  if (state) {
    countExpansion(*state, ctxt, nbAttributes, nbDefaulted, attributes);
    if (state->first.kind == Problem::TooMuchExpansion) return;  // the parse has stopped
  }
  if (state && ctxt == state->main) {
    const bool skip = state->skipsElement(ctx);
    ++state->depth;
    if (skip) return;
  }
  const bool compact = state && ctxt == state->main && state->attributeStore;
  xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces,
                        compact ? 0 : nbAttributes, compact ? 0 : nbDefaulted, attributes);
  xmlNodePtr node = ctxt->node;
  if (compact && node && node->type == XML_ELEMENT_NODE)
    keepAttributes(*state, ctxt, node, nbAttributes, nbDefaulted, attributes);
  if (!state || ctxt != state->main || !node || node->type != XML_ELEMENT_NODE || !ctxt->input)
    return;
  long line = ctxt->input->line;
  // When the buffer no longer holds the tag's start, libxml2's line stays.
  if (!backToTagStart(ctxt->input->base, ctxt->input->cur, line)) return;
  if (line < static_cast<long>(kLineSaturated)) {
    node->line = static_cast<unsigned short>(line);
  } else {
    node->line = kLineSaturated;
    node->psvi = reinterpret_cast<void*>(static_cast<std::intptr_t>(line));
  }
}

void onEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  ParseState* state = stateOf(ctxt);
  if (state && ctxt == state->main) {
    --state->depth;
    if (state->skipsElement(ctx)) return;
  }
  xmlSAX2EndElementNs(ctx, localname, prefix, uri);
}

// Text, CDATA, comments and processing instructions: inside the root, built by a full load
// only.
void onCharacters(void* ctx, const xmlChar* text, int len) {
  if (ParseState* state = stateOf(ctx); state && state->skipsContent(ctx)) return;
  xmlSAX2Characters(ctx, text, len);
}
void onCdata(void* ctx, const xmlChar* text, int len) {
  if (ParseState* state = stateOf(ctx); state && state->skipsContent(ctx)) return;
  xmlSAX2CDataBlock(ctx, text, len);
}
void onComment(void* ctx, const xmlChar* text) {
  if (ParseState* state = stateOf(ctx); state && state->skipsContent(ctx)) return;
  xmlSAX2Comment(ctx, text);
}
void onProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  if (ParseState* state = stateOf(ctx); state && state->skipsContent(ctx)) return;
  xmlSAX2ProcessingInstruction(ctx, target, data);
}

// Defence in depth: should libxml2 ever try to load an outside resource for one of our
// parses, refuse it and record it. Other parses in the process keep the loader they had.
xmlExternalEntityLoader previousLoader = nullptr;

xmlParserInputPtr refusingLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (ParseState* state = stateOf(ctxt); state && ctxt->sax && ctxt->sax->serror == onError) {
    state->note(Problem::ExternalEntity, currentLine(*state, ctxt));
    return nullptr;
  }
  return previousLoader ? previousLoader(url, id, ctxt) : nullptr;
}

void installRefusingLoader() {
  static std::once_flag once;
  std::call_once(once, [] {
    previousLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(refusingLoader);
  });
}

// The file goes to libxml2 in blocks, as its own file reader would give it: no copy of the
// whole document is held beside the tree.
struct FileInput {
  std::ifstream in;
  bool failed = false;
};

int readBlock(void* context, char* buffer, int len) {
  auto* input = static_cast<FileInput*>(context);
  input->in.read(buffer, len);
  if (input->in.bad()) {
    input->failed = true;
    return -1;
  }
  return static_cast<int>(input->in.gcount());
}

struct FreeContext {
  void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

// Whether the NUL-terminated `text` is `name`, without measuring it first: names are
// compared for every attribute read.
bool sameText(const xmlChar* text, std::string_view name) {
  for (char c : name) {
    if (*text == 0 || *text != static_cast<unsigned char>(c)) return false;
    ++text;
  }
  return *text == 0;
}

// The qualified name, as the document writes it: "Centro", or "x:Centro" with a prefix.
bool nameIs(const xmlChar* local, const xmlChar* prefix, std::string_view name) {
  if (prefix) {
    const auto* p = reinterpret_cast<const char*>(prefix);
    const std::size_t n = std::strlen(p);
    return name.size() > n && name.substr(0, n) == p && name[n] == ':' &&
           sameText(local, name.substr(n + 1));
  }
  return sameText(local, name);
}

bool nameIs(const xmlNode* node, std::string_view name) {
  return nameIs(node->name, node->ns ? node->ns->prefix : nullptr, name);
}

const xmlAttr* findAttribute(const xmlNode* node, std::string_view name) {
  if (!node || node->type != XML_ELEMENT_NODE) return nullptr;
  for (const xmlAttr* a = node->properties; a; a = a->next)
    if (nameIs(reinterpret_cast<const xmlNode*>(a), name)) return a;
  return nullptr;
}

const CompactAttribute* findCompact(const xmlNode* node, std::string_view name) {
  if (!node || node->type != XML_ELEMENT_NODE || !node->_private) return nullptr;
  const auto* all = static_cast<const CompactAttributes*>(node->_private);
  for (std::size_t i = 0; i < all->count; ++i) {
    const CompactAttribute& a = all->items[i];
    if (a.prefix) {
      if (nameIs(a.name, a.prefix, name)) return &a;
    } else if (a.nameLength == name.size() &&
               std::memcmp(a.name, name.data(), name.size()) == 0) {
      return &a;
    }
  }
  return nullptr;
}

// An attribute's value, whichever way the load kept it: the text as it stands when it needs
// no replacing (the usual case), or what still holds references.
struct AttributeValue {
  bool found = false;
  std::optional<std::string_view> plain;
  const CompactAttribute* compact = nullptr;
  const xmlAttr* node = nullptr;
};

AttributeValue findValue(const xmlNode* element, std::string_view name) {
  AttributeValue v;
  if (const CompactAttribute* c = findCompact(element, name)) {
    v.found = true;
    if (c->references) v.compact = c;
    else v.plain = c->value;
  } else if (const xmlAttr* a = findAttribute(element, name)) {
    v.found = true;
    // One text child is the usual case; entity references inside the value make several.
    const xmlNode* only = a->children;
    if (only && !only->next && only->type == XML_TEXT_NODE && only->content)
      v.plain = reinterpret_cast<const char*>(only->content);
    else v.node = a;
  }
  return v;
}

// The value's text in UTF-8, references replaced.
std::string replacedText(const xmlNode* element, const AttributeValue& v) {
  if (v.plain) return std::string(*v.plain);
  if (v.compact) return replaceReferences(element, *v.compact);
  if (!v.node) return {};
  return expandAttribute(element, v.node->children);
}

}  // namespace

// --- XmlNode ---

std::string XmlNode::name() const {
  if (!node_ || !node_->name) return {};
  std::string n = reinterpret_cast<const char*>(node_->name);
  if (node_->ns && node_->ns->prefix)
    n = reinterpret_cast<const char*>(node_->ns->prefix) + (":" + n);
  return n;
}

int XmlNode::line() const {
  if (!node_) return 0;
  if (node_->line == kLineSaturated && node_->type == XML_ELEMENT_NODE && node_->psvi)
    return static_cast<int>(reinterpret_cast<std::intptr_t>(node_->psvi));
  return node_->line;
}

XmlNode XmlNode::parent() const {
  if (!node_ || !node_->parent || node_->parent->type != XML_ELEMENT_NODE) return XmlNode();
  return XmlNode(node_->parent);
}

bool XmlNode::hasAttribute(std::string_view name) const {
  return findValue(node_, name).found;
}

std::u16string XmlNode::attributeWide(std::string_view name) const {
  const AttributeValue v = findValue(node_, name);
  if (v.plain) return utf8ToUtf16(trimControl(*v.plain));
  const std::string text = replacedText(node_, v);
  return utf8ToUtf16(trimControl(std::string_view(text)));
}

std::string XmlNode::attribute(std::string_view name, std::u16string* lost) const {
  const AttributeValue v = findValue(node_, name);
  // Trimmed and converted from UTF-8 as it stands, without a UTF-16 copy in between: a
  // character of code 32 or less is one byte in UTF-8 too, so trimming first is the same.
  if (v.plain) return utf8ToWindows1252(trimControl(*v.plain), lost);
  const std::string text = replacedText(node_, v);
  return utf8ToWindows1252(trimControl(std::string_view(text)), lost);
}

// --- XmlDocument ---

void XmlDocument::Free::operator()(_xmlDoc* d) const { xmlFreeDoc(d); }

struct XmlDocument::AttributeStore {
  std::pmr::monotonic_buffer_resource memory;
};

XmlDocument::XmlDocument(std::unique_ptr<_xmlDoc, Free> doc, fs::path file,
                         std::unique_ptr<AttributeStore> attributes)
    : attributes_(std::move(attributes)), doc_(std::move(doc)), file_(std::move(file)) {}
XmlDocument::XmlDocument(XmlDocument&& other) noexcept
    : attributes_(std::move(other.attributes_)),
      doc_(std::move(other.doc_)),
      file_(std::move(other.file_)),
      container_(std::exchange(other.container_, nullptr)) {}
XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept {
  // The tree first: its elements point into the attributes.
  doc_ = std::move(other.doc_);
  attributes_ = std::move(other.attributes_);
  file_ = std::move(other.file_);
  container_ = std::exchange(other.container_, nullptr);
  return *this;
}
XmlDocument::~XmlDocument() = default;

_xmlDoc* rawDocument(const XmlDocument& document) { return document.doc_.get(); }
_xmlNode* rawNode(const XmlNode& node) { return node.node_; }

XmlDocument XmlDocument::load(const fs::path& file, Keep keep) {
  const std::string name = displayName(file);
  // Read the bytes ourselves: paths with accents and blanks then need nothing from
  // libxml2, and it gets no file name from which to resolve anything.
  FileInput input;
  errno = 0;
  input.in.open(file, std::ios::binary);
  if (!input.in) {
    const int err = errno;
    throw ErrorXml("No se puede leer el archivo XML " + name + ": " +
                   (err ? std::strerror(err) : "no se puede abrir"));
  }

  xmlInitParser();
  installRefusingLoader();
  ensureWindows1252Encoding();
  std::unique_ptr<xmlParserCtxt, FreeContext> ctxt(xmlNewParserCtxt());
  if (!ctxt || !ctxt->sax) throw std::bad_alloc();
  ParseState state;
  state.main = ctxt.get();
  ctxt->_private = &state;
  ctxt->sax->serror = onError;
  ctxt->sax->reference = onReference;
  ctxt->sax->getParameterEntity = onParameterEntity;
  ctxt->sax->startElementNs = onStartElement;
  state.keep = keep;
  std::unique_ptr<AttributeStore> attributes;
  if (keep == Keep::Elements || keep == Keep::TopElements) {
    attributes = std::make_unique<AttributeStore>();
    state.attributeStore = &attributes->memory;
  }
  if (keep != Keep::Everything) {
    ctxt->sax->endElementNs = onEndElement;
    // Blanks come as ignorable whitespace when blanks are kept, handled as text.
    if (ctxt->sax->ignorableWhitespace == xmlSAX2Characters) ctxt->sax->ignorableWhitespace = onCharacters;
    ctxt->sax->characters = onCharacters;
    ctxt->sax->cdataBlock = onCdata;
    ctxt->sax->comment = onComment;
    ctxt->sax->processingInstruction = onProcessingInstruction;
  }

  std::unique_ptr<_xmlDoc, Free> doc(
      xmlCtxtReadIO(ctxt.get(), readBlock, nullptr, &input, nullptr, nullptr, kParseOptions));
  if (input.failed)
    throw ErrorXml("No se puede leer el archivo XML " + name + ": error de lectura");

  const Problem& p = state.first;
  if (p.kind == Problem::ExternalEntity)
    throw ErrorXml("El documento usa entidades externas (otros archivos o direcciones), que no "
                   "se admiten. " + whereInFile(name, p.error.line));
  if (p.kind == Problem::TooMuchExpansion)
    throw ErrorXml("Las entidades del documento añaden en total más de 64 MB de texto a sus "
                   "atributos: se rechaza como una bomba de entidades. " +
                   whereInFile(name, p.error.line));
  if (p.kind == Problem::NotWellFormed || !doc) {
    ParseError error = p.error;
    if (p.kind == Problem::None) {  // libxml2 failed without telling our handler
      const xmlError* last = xmlCtxtGetLastError(ctxt.get());
      if (last) error = parseError(*last, last->line, last->int2);
      else error.detail = "error desconocido";
    }
    throw ErrorXml(parseErrorMessage(error, name));
  }
  // The name, for the messages of what is found later, reading attributes.
  if (!doc->name)
    doc->name = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(name.c_str())));

  XmlDocument result(std::move(doc), file, std::move(attributes));
  const XmlNode root = result.root();
  if (!root.valid() || root.name() != kRoot)
    throw ErrorXml("El archivo " + name + " no es un documento de centro: el elemento raíz es " +
                   root.name() + ", no " + kRoot);
  return result;
}

XmlNode XmlDocument::root() const {
  return XmlNode(doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr);
}

// A list is walked by iterating this vector, whatever its length: one element is a list too.
std::vector<XmlNode> XmlDocument::selectNodes(std::string_view absolutePath) const {
  if (absolutePath.empty() || absolutePath.front() != '/')
    throw std::invalid_argument("selectNodes: the path must start at the root: " +
                                std::string(absolutePath));
  std::vector<xmlNode*> level;
  if (doc_) level.push_back(reinterpret_cast<xmlNode*>(doc_.get()));
  std::string_view rest = absolutePath.substr(1);
  while (!level.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view step = rest.substr(0, slash);
    std::vector<xmlNode*> next;
    for (xmlNode* parent : level)
      for (xmlNode* child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && nameIs(child, step)) next.push_back(child);
    level = std::move(next);
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return std::vector<XmlNode>(level.begin(), level.end());
}

}  // namespace tov
