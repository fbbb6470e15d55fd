// The Node-API functions of a Windows add-on come from the executable that loads it, which is
// node.exe only for Node itself: editors run their extensions in executables of their own
// name. The import library names node.exe and is delay-loaded; this hook hands the loader
// the executable of the process instead, whatever its name.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// delayimp.h needs windows.h first.
#include <delayimp.h>

#include <cstring>

namespace {

FARPROC WINAPI loadHostExecutable(unsigned event, PDelayLoadInfo info) {
  if (event == dliNotePreLoadLibrary && ::_stricmp(info->szDll, "node.exe") == 0) {
    return reinterpret_cast<FARPROC>(::GetModuleHandleW(nullptr));
  }
  return nullptr;
}

}  // namespace

PfnDliHook __pfnDliNotifyHook2 = loadHostExecutable;
