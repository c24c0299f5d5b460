#pragma once
// The help compiler: the help source (plain text with brace commands) into
// the help index (help_index.h). Commands start with '{' and end with '}';
// arguments are separated by '│' (179); blanks after the command letter and
// around numbers are ignored:
//   {T n│title}  a topic         {D n│title}  a definition (pop-up)
//   {R n│text}   a reference     {K word│word...}  keywords of the topic
//   {C n│text} or {C n}  a colour   {N a│b│c│d}  the four help colours
//   {I n}        the indent of the following lines (0..70)
// Every error names the line of the source; an index is written only from
// a source without errors.
#include <string>
#include <vector>

#include "programs/configurator/help_index.h"

struct THelpCompileResult {
  bool ok = false;
  // "Zeile 12: Fehler : Fehlendes }", and one line per number only
  // referenced ("Zeile 40: Fehler : Nur als Verweis vorhanden. (Nr. 77)").
  std::vector<std::string> errors;
  THelpIndex index;
};

THelpCompileResult CompileHelp(const std::string& source);

// Compiles the source file into the index file (written anew, atomically);
// on errors no index file remains. False with the errors.
bool BuildHelpIndex(const std::string& sourceFile, const std::string& indexFile, std::vector<std::string>& errors);
