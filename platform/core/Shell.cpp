#include "platform/core/Shell.h"

#include <sys/wait.h>
#include <unistd.h>

bool ShellOpenDocument(const std::string& aFileName, const std::string& aDirectory) {
  // The name goes to the opener as one argument, never through a shell.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // A grandchild runs the opener, so that nobody has to wait for it.
    if (fork() == 0) {
      if (!aDirectory.empty() && chdir(aDirectory.c_str()) != 0) _exit(127);
      execlp("xdg-open", "xdg-open", aFileName.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
