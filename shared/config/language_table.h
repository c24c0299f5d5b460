#pragma once
// The numbered user texts 1..4000 of the language file. The compiled form
// "txrlng.txr" in the program directory is loaded on the first request.
#include <cstdint>
#include <string>

// Text N; "txrlng[N] missing" for a number without text, '' when N is out of
// range or no language file could be loaded.
std::string LangText(int32_t N);

// Loads the compiled form from the program directory.
bool LoadLanguageFile();

// Compiles the text form FileName into the table and writes the compiled form
// (its name with the extension "TXR") into CompiledDir, ending in '/', or
// beside FileName when CompiledDir is empty.
void CompileLanguage(const std::string& FileName, const std::string& CompiledDir = "");

// Writes the table as compiled form, under FileName with the extension "TXR".
void WriteLanguageFile(const std::string& FileName);

// The directory of "txrlng.txr": the program base hands its ProgramDir over
// when it starts. Until then, and after '', the directory of the program file.
void SetLanguageDirectory(const std::string& Dir);

// Frees every text; the next LangText loads the table again.
void FreeLanguageTable();
