// The centre document: a small RAII layer over libxml2 that offers what the readers need:
// load, select by absolute path, attributes, parent, line; and what the writer of the result
// needs: replace the root, serialise. No network, no external entities, no DTD loading.
// libxml2 itself stays behind this layer (formats/documento_xml_crudo.h is for formats/ and
// for the tests that compare with libxml2).
#pragma once
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace tov {

class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(_xmlNode* node) : node_(node) {}

  bool valid() const { return node_ != nullptr; }
  std::string name() const;  // UTF-8
  int line() const;          // line of the element's start tag in the file
  XmlNode parent() const;    // an invalid node above the root
  bool hasAttribute(std::string_view name) const;
  // The attribute's text trimmed of characters <= 32 at both ends, as UTF-16;
  // empty when the element has no such attribute.
  std::u16string attributeWide(std::string_view name) const;
  // The same, converted to Windows-1252; characters the code page lacks become '?'
  // and are appended to *lost when given. Both throw ErrorXml naming the file when entity
  // references add more than 1 MB to the value.
  std::string attribute(std::string_view name, std::u16string* lost = nullptr) const;

 private:
  friend _xmlNode* rawNode(const XmlNode& node);
  _xmlNode* node_ = nullptr;
};

class XmlDocument {
 public:
  // What a load builds: the whole tree; the elements but no text, comments or instructions
  // inside the root, for a reader of attributes (kept beside libxml2's tree, so read them
  // through XmlNode); or only the root element with its attributes (no children) and the
  // nodes outside it; or, as Elements, only the top three levels (the root, its children and
  // theirs), for a reader of lists that needs no more. All check the whole document alike.
  enum class Keep { Everything, Elements, TopElements, RootAndOutside };

  // Parses the file. Throws ErrorXml with the Spanish message for a document that is
  // not well-formed, whose root is not Centro, that uses external entities, or whose internal
  // entities add more than 64 MB to its attributes in all.
  static XmlDocument load(const std::filesystem::path& file, Keep keep = Keep::Everything);

  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;
  ~XmlDocument();

  // Every element at an absolute child path such as "/Centro/Materias/Materia",
  // in document order. A path that is not there gives an empty list.
  // Walk a list by iterating this vector: a list of one element is read like any other.
  std::vector<XmlNode> selectNodes(std::string_view absolutePath) const;
  XmlNode root() const;
  const std::filesystem::path& file() const { return file_; }

  // An attribute of a new element, in UTF-8; the value is plain text, escaped when written.
  struct Attribute {
    std::string_view name;
    std::string_view value;
  };

  // Replaces the root element, with everything inside it, by a new element `rootName` with
  // these attributes, in order, holding one empty element `containerName` on a line of its
  // own indented by two blanks. The nodes outside the old root stay; the new root follows
  // them all.
  void replaceRoot(std::string_view rootName, std::span<const Attribute> attributes,
                   std::string_view containerName);

  // The encoding the document declared (empty when none), and the one it is written in: the
  // declared one, or UTF-8 when there was none or when the declared one cannot be written
  // back so that a reader understands it (UTF-7, or one libxml2 has no encoder for).
  std::string declaredEncoding() const;
  std::string outputEncoding() const;

  // The whole document in outputEncoding(), its declaration saying so. `containerContent`, UTF-8 markup already serialised as libxml2 would write
  // it, goes inside the container that replaceRoot made, followed by the line break and
  // indentation of the container's closing tag; it is encoded like the rest, a character the
  // encoding lacks written as a character reference. Empty content leaves the container
  // empty. Throws ErrorXml naming the file when the document cannot be written in its
  // encoding.
  std::string serialize(std::string_view containerContent = {}) const;
  // The same document with content, in pieces, so that a large content can be written as it
  // is made: `before` ends with the container's opening tag, then comes the content through
  // encodeContent (in as many pieces as wanted, each ending at a character's end), then
  // `close`. All in outputEncoding(); same errors as serialize().
  struct Frame {
    std::string before, close;
    bool contentAsIs = false;  // UTF-8 output: encodeContent would only copy the content
  };
  Frame frame() const;
  // Appends UTF-8 markup to `out` in outputEncoding(), as serialize() writes the content.
  void encodeContent(std::string& out, std::string_view utf8) const;

 private:
  friend _xmlDoc* rawDocument(const XmlDocument& document);
  struct Free {
    void operator()(_xmlDoc* d) const;
  };
  struct AttributeStore;  // where a load of elements keeps their attributes
  XmlDocument(std::unique_ptr<_xmlDoc, Free> doc, std::filesystem::path file,
              std::unique_ptr<AttributeStore> attributes);
  // Declared before the tree, so that it outlives the elements that point into it.
  std::unique_ptr<AttributeStore> attributes_;
  std::unique_ptr<_xmlDoc, Free> doc_;
  std::filesystem::path file_;
  _xmlNode* container_ = nullptr;  // the element replaceRoot made, inside the new root
};

}  // namespace tov
