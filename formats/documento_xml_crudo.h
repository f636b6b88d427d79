// libxml2's own tree behind a loaded document. For the code in formats/ and for the tests and
// fuzz targets that compare with libxml2 itself; everything else reads through XmlDocument and
// XmlNode, so that libxml2 stays inside formats/.
#pragma once
#include "formats/documento_xml.h"

namespace tov {

_xmlDoc* rawDocument(const XmlDocument& document);
_xmlNode* rawNode(const XmlNode& node);

}  // namespace tov
