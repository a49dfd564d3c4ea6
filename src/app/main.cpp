#include <SDL.h>

#include <string>

#include "app/app.h"
#include "menus/application_quit.h"
#include "vocabulary/identity.h"

int main(int argc, char** argv) {
  // The name the sound server and the desktop show for us.
  SDL_SetHint(SDL_HINT_APP_NAME, std::string(sb::identity::kProductName).c_str());
  // The game's own quit ends a windowed run as closing the window does; a headless run has no
  // event queue, so there the request is only logged.
  sb::ApplicationQuit::SetHandler([] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  return sb::RunMain(argc, argv);
}
