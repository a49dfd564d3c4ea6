/*
 * Makes the one GameManager, never deleted, so usable until exit.
 */
#include "vocabulary/game_constant.h"

namespace sb {

GameManager& GameManager::Instance() {
  static GameManager* instance = new GameManager();
  return *instance;
}

}  // namespace sb
