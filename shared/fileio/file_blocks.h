#pragma once
// Block reads and writes at an offset of a named file: open, position,
// transfer, close in one call. Results are OS error codes, 0 on success; the
// file is closed on every path once it was opened.
#include <cstdint>
#include <string>

namespace fileutil {

// 2 when Name does not exist. Fewer bytes than Count at the end of the file
// is no error; *Done (when given) receives the number read.
int ReadFileBlock(const std::string& Name, void* Buf, uint16_t Count, int32_t Offset,
                  size_t* Done = nullptr);
int ReadFileStart(const std::string& Name, void* Buf, uint16_t Count, size_t* Done = nullptr);
// A missing file is created; Count 0 writes nothing.
int WriteFileBlock(const std::string& Name, const void* Buf, uint16_t Count, int32_t Offset);
int WriteFileStart(const std::string& Name, const void* Buf, uint16_t Count);
// Appends zero bytes until the file (created when missing) is Size bytes
// long; a file already that long or longer is left as it is.
int ExtendFile(const std::string& Name, int32_t Size);

}  // namespace fileutil
