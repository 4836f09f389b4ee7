/*
 * Runs outside programs through the shell and reports failure as an empty string or false. Tool
 * lookup and conversion pass their arguments through one quoting helper, and conversion looks its
 * command up afresh on each call. Reading text is separate and shares only the byte-order mark
 * removal.
 */
#include "peers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A single-quoted shell string cannot hold its own quote, so each one closes the string, adds an
// escaped quote and reopens it: a'b becomes 'a'\''b'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

bool ToolPresent(const std::string& name) {
  return std::system(("command -v " + Quoted(name) + " >/dev/null 2>&1").c_str()) == 0;
}

bool PlxUnderCi() {
  const char* ci = std::getenv("CI");
  return ci && (std::string(ci) == "true" || std::string(ci) == "1");
}

std::string MissingTools(std::initializer_list<const char*> tools) {
  std::string missing;
  for (const char* t : tools) {
    if (ToolPresent(t)) continue;
    if (!missing.empty()) missing += ' ';
    missing += t;
  }
  return missing;
}

std::string OfficeCommand() {
  if (ToolPresent("soffice")) return "soffice";
  if (ToolPresent("libreoffice")) return "libreoffice";
  return "";
}

std::string SofficeConvert(const std::string& in, const std::string& format, const std::string& outdir) {
  std::string office = OfficeCommand();
  if (office.empty()) return "";
  std::error_code ec;
  fs::create_directories(outdir, ec);
  fs::path profile = fs::path(outdir) / ".office-profile";
  fs::create_directories(profile, ec);
  std::string cmd = office + " -env:UserInstallation=file://" + Quoted(fs::absolute(profile).string()) +
                    " --headless --norestore --convert-to " + Quoted(format) + " --outdir " + Quoted(outdir) +
                    " " + Quoted(in) + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return "";
  // The output is named for the input's stem with the format's own extension (before any ':').
  std::string ext = format.substr(0, format.find(':'));
  // For in/a.wpd and "txt:Text (encoded):UTF8" this is a.txt in outdir.
  fs::path out = fs::path(outdir) / (fs::path(in).stem().string() + "." + ext);
  return fs::exists(out) ? out.string() : "";
}

std::string WithoutBom(std::string text) {
  // compare stops at the text's end, so text under three bytes simply does not match.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "";
  return WithoutBom(std::string(std::istreambuf_iterator<char>(f), {}));
}
