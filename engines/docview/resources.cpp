// docview's resources: its display name and the display-mode items.
#include <windows.h>

namespace {
const char kName[] = "Document";
const char kDraft[] = "Draft";
const char kNormal[] = "Normal";
const char kPreview[] = "Preview";
}  // namespace

PLX_RESOURCE_TABLE = {
    {RT_STRING, 1, nullptr, kName, sizeof kName - 1},
    {RT_STRING, 2, nullptr, kDraft, sizeof kDraft - 1},
    {RT_STRING, 3, nullptr, kNormal, sizeof kNormal - 1},
    {RT_STRING, 4, nullptr, kPreview, sizeof kPreview - 1},
    PLX_RESOURCE_END,
};
