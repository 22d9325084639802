// The target of the shortcut test under Wine: started through the link by the
// shell, it records the folder it was started in.
#include <direct.h>

#include <cstdio>

int main() {
  char folder[260];
  if (!_getcwd(folder, sizeof folder)) return 1;
  std::FILE* out = std::fopen("C:\\qx-link-marker.txt", "w");
  if (!out) return 1;
  std::fprintf(out, "%s\n", folder);
  return std::fclose(out) == 0 ? 0 : 1;
}
