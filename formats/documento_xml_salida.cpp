// Writing a loaded document back: its root replaced, and the content of the new container
// element, which can be hundreds of thousands of lines, put into libxml2's output of the rest
// as text rather than built as nodes.
#include <libxml/encoding.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "base/errores.h"
#include "base/plataforma.h"
#include "base/texto_ascii.h"
#include "formats/documento_xml.h"
#include "formats/documento_xml_1252.h"

namespace tov {

namespace {

// Encoding of the output when the loaded document declared none: the XML default, and a
// declaration saying so.
constexpr const char* kDefaultEncoding = "UTF-8";
// The new root's children go one per line, indented two blanks.
constexpr const char* kContainerIndent = "\n  ";
constexpr const char* kRootEnd = "\n";

const xmlChar* X(std::string_view s, std::string& keep) {
  keep.assign(s);
  return reinterpret_cast<const xmlChar*>(keep.c_str());
}

template <class T>
T* made(T* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

// Appends `child` to `parent`, freeing it if libxml2 refuses.
void append(xmlNodePtr parent, xmlNodePtr child) {
  if (!xmlAddChild(parent, child)) {
    xmlFreeNode(child);
    throw std::bad_alloc();
  }
}

bool isUtf8(const char* encoding) {
  return asciiEqualNoCase(encoding, "UTF-8") || asciiEqualNoCase(encoding, "UTF8");
}

// Appends UTF-8 text to `out` in `encoding` through libxml2's own encoder, which writes a
// character the encoding lacks as a character reference, as its serialiser does; without what
// the encoder puts before any text (a byte order mark). False when it cannot.
bool appendEncoded(std::string& out, const char* encoding, std::string_view utf8) {
  struct Sink {
    std::string* out;
    std::size_t skip;  // bytes of the start still to drop
  };
  const auto write = [](void* context, const char* data, int n) {
    auto* sink = static_cast<Sink*>(context);
    const auto size = static_cast<std::size_t>(n);
    const std::size_t drop = std::min(sink->skip, size);
    sink->skip -= drop;
    sink->out->append(data + drop, size - drop);
    return n;
  };
  const auto run = [&](Sink& sink, std::string_view text) {
    // A handler of its own for each buffer: closing the buffer closes an iconv handler.
    ensureWindows1252Encoding();
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding);
    if (!handler) return false;
    std::unique_ptr<xmlOutputBuffer, int (*)(xmlOutputBufferPtr)> buffer(
        made(xmlOutputBufferCreateIO(write, nullptr, &sink, handler)), xmlOutputBufferClose);
    for (std::size_t done = 0; done < text.size();) {
      const int piece = static_cast<int>(std::min<std::size_t>(text.size() - done, INT_MAX / 2));
      if (xmlOutputBufferWrite(buffer.get(), piece, text.data() + done) < 0) throw std::bad_alloc();
      done += static_cast<std::size_t>(piece);
    }
    return xmlOutputBufferFlush(buffer.get()) >= 0;
  };
  // What the encoder writes for no text at all starts every output.
  std::string start;
  Sink probe{&start, 0};
  if (!run(probe, {})) return false;
  const std::size_t before = out.size();
  Sink sink{&out, start.size()};
  if (!run(sink, utf8)) {
    out.resize(before);
    return false;
  }
  return true;
}

}  // namespace

void XmlDocument::replaceRoot(std::string_view rootName, std::span<const Attribute> attributes,
                              std::string_view containerName) {
  xmlDocPtr doc = doc_.get();
  if (!doc) throw std::logic_error("replaceRoot: no document");
  std::string text;
  // The old root goes with everything inside it; nodes before and after it stay.
  container_ = nullptr;
  if (xmlNodePtr old = xmlDocGetRootElement(doc)) {
    xmlUnlinkNode(old);
    xmlFreeNode(old);
  }

  // The new root is the document's last child, after any comment that followed the old one.
  xmlNodePtr root = made(xmlNewDocNode(doc, nullptr, X(rootName, text), nullptr));
  append(reinterpret_cast<xmlNodePtr>(doc), root);
  for (const Attribute& a : attributes) {
    std::string name(a.name);
    made(xmlNewProp(root, reinterpret_cast<const xmlChar*>(name.c_str()), X(a.value, text)));
  }
  append(root, made(xmlNewDocText(doc, X(kContainerIndent, text))));
  xmlNodePtr container = made(xmlNewDocNode(doc, nullptr, X(containerName, text), nullptr));
  append(root, container);
  append(root, made(xmlNewDocText(doc, X(kRootEnd, text))));
  container_ = container;
}

std::string XmlDocument::declaredEncoding() const {
  const xmlDocPtr doc = doc_.get();
  return doc && doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "";
}

std::string XmlDocument::outputEncoding() const {
  const std::string declared = declaredEncoding();
  if (declared.empty()) return kDefaultEncoding;
  // UTF-7 is encoded by iconv but read by no XML reader; without an encoder nothing can be
  // written at all.
  const std::string upper = asciiUppercase(declared);
  if (upper.find("UTF-7") != std::string::npos || upper.find("UTF7") != std::string::npos)
    return kDefaultEncoding;
  ensureWindows1252Encoding();
  xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(declared.c_str());
  if (!handler) return kDefaultEncoding;
  xmlCharEncCloseFunc(handler);
  return declared;
}

namespace {

ErrorXml cannotWrite(const std::filesystem::path& file, const std::string& encoding) {
  return ErrorXml("No se puede escribir el documento " + os::pathToUtf8(file) + " en la codificación " +
                  encoding);
}

// The document as libxml2 writes it, without formatting: the kept nodes are written as they
// were loaded, and the new elements carry their own line breaks.
std::unique_ptr<xmlChar, void (*)(void*)> dumped(xmlDocPtr doc, const char* encoding, int& size) {
  xmlChar* memory = nullptr;
  xmlDocDumpFormatMemoryEnc(doc, &memory, &size, encoding, 0);
  return {memory, xmlFree};
}

}  // namespace

std::string XmlDocument::serialize(std::string_view containerContent) const {
  if (containerContent.empty()) {
    xmlDocPtr doc = doc_.get();
    if (!doc) throw std::logic_error("serialize: no document");
    const std::string encoding = outputEncoding();
    int size = 0;
    const auto dump = dumped(doc, encoding.c_str(), size);
    if (!dump) throw cannotWrite(file_, encoding);
    return std::string(reinterpret_cast<const char*>(dump.get()), static_cast<std::size_t>(size));
  }
  const Frame f = frame();
  std::string bytes = f.before;
  encodeContent(bytes, containerContent);
  return bytes += f.close;
}

XmlDocument::Frame XmlDocument::frame() const {
  xmlDocPtr doc = doc_.get();
  if (!doc) throw std::logic_error("serialize: no document");
  if (!container_) throw std::logic_error("serialize: content without a container");
  const std::string chosen = outputEncoding();
  const char* encoding = chosen.c_str();
  int size = 0;
  const auto dump = dumped(doc, encoding, size);
  if (!dump) throw cannotWrite(file_, chosen);
  const std::string_view whole(reinterpret_cast<const char*>(dump.get()), static_cast<std::size_t>(size));

  // The new root is the last node, and the container its last element: the dump ends with
  // the empty container and the root's closing tag.
  const std::string container = reinterpret_cast<const char*>(container_->name);
  const std::string root = reinterpret_cast<const char*>(container_->parent->name);
  const bool utf8 = isUtf8(encoding);
  const auto encoded = [&](const std::string& text) {
    std::string bytes;
    if (utf8) bytes = text;
    else if (!appendEncoded(bytes, encoding, text)) throw cannotWrite(file_, chosen);
    return bytes;
  };
  const std::string emptyEnd = encoded("<" + container + "/>" + kRootEnd + "</" + root + ">\n");
  if (emptyEnd.empty() || whole.size() < emptyEnd.size() || !whole.ends_with(emptyEnd))
    throw cannotWrite(file_, chosen);
  Frame f;
  f.before = whole.substr(0, whole.size() - emptyEnd.size());
  f.before += encoded("<" + container + ">");
  f.contentAsIs = utf8;
  f.close = encoded(kContainerIndent + ("</" + container + ">") + kRootEnd + "</" + root + ">\n");
  return f;
}

void XmlDocument::encodeContent(std::string& out, std::string_view utf8) const {
  const std::string encoding = outputEncoding();
  if (isUtf8(encoding.c_str())) out += utf8;
  else if (!appendEncoded(out, encoding.c_str(), utf8)) throw cannotWrite(file_, encoding);
}

}  // namespace tov
