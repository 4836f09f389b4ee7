// Option values as the commands take them, and how a bad one is told: by its option, its value
// and what is wanted instead.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

// Prints "plxview: OPTION 'VALUE': WANTED" (or that the option has no value) and answers false.
bool PlxBadValue(const std::string& option, const char* value, const std::string& wanted);

// A length: a number with an optional unit (in, cm, mm, pt, tw; inches without one), in twips.
bool PlxParseLength(const std::string& s, DWORD* twips);
// Four lengths, "TOP,BOTTOM,LEFT,RIGHT".
bool PlxParseMargins(const std::string& s, DWORD twips[4]);
// What PlxParseMargins takes, for messages and usage texts.
#define PLX_MARGINS_WANTED "TOP,BOTTOM,LEFT,RIGHT, each inches or a number with in, cm, mm, pt or tw (0.5in, 2cm, 720tw)"
inline constexpr char kPlxMarginsWanted[] = PLX_MARGINS_WANTED;

std::vector<std::string> PlxSplitCommas(const std::string& s);
