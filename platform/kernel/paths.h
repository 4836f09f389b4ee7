// Path helpers shared by the layer's file, module and profile code (internal).
#pragma once

#include <string>

namespace plx {

// The native form of a DOS or native path: separators '/' , drive prefix dropped, and each
// component that does not exist as given replaced by the one entry of its directory that equals
// it case-insensitively. Answers whether the whole path names an existing entry; out is set in
// any case (components not found stay as given, so a file can be created under that name).
// A last component "NAME.DLL" that is not found is the module file "name.so" when that exists.
bool ResolvePath(const char* path, std::string& out);

// The DOS date and time of a file time (local time).
void DosDateTime(long long seconds, unsigned short* date, unsigned short* time);

}  // namespace plx
