// The messages of a centre document that cannot be used. Every one reads the same way: a
// Spanish sentence saying in plain words what is wrong, then where ("Archivo: …, línea …"),
// then, for a document that is not well-formed, libxml2's own English words after
// "Detalle: ", for whoever has to look further. One line, so that the error box, the command
// line and its JSON all show the same text.
#pragma once
#include <string>
#include <string_view>

namespace tov {

// The first problem libxml2 reported, copied out of its xmlError.
struct ParseError {
  int code = 0;            // xmlParserErrors / namespace error code
  std::string name1;       // xmlError.str1: the tag, attribute, entity or encoding named
  std::string name2;       // xmlError.str2: the closing tag of a mismatch, or a local name
  int number = 0;          // xmlError.int1: the line a tag opened on, for the tag codes
  int line = 0;
  int column = 0;
  std::string detail;      // libxml2's message, on one line
};

// The Spanish sentence for libxml2's error code: what is wrong, in the user's words.
// A code without a sentence of its own gives the general one.
std::string parseErrorSentence(const ParseError& error);

// The whole message: sentence, file, line and column, libxml2's detail.
std::string parseErrorMessage(const ParseError& error, std::string_view file);

// "Archivo: <file>, línea <line>." (with ", columna <column>" when given): the part every
// message of the document carries after its sentence.
std::string whereInFile(std::string_view file, int line, int column = 0);

}  // namespace tov
