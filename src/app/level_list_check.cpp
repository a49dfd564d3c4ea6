/*
 * Compares two button lists of LevelSelect with the level entries of the scenes they lead to, and
 * appends a message for each mismatch. CheckLevelLists pairs every LevelSelect it finds with every
 * row of kLists, looks up the row's scene by name and hands both sides to CheckList. That walks
 * the buttons first, collecting the indices they open, then walks the playable levels to find
 * those missing from that set. A static initialiser registers the check.
 */
#include "app/level_list_check.h"

#include <algorithm>
#include <set>
#include <variant>

#include "gameplay/design_checks.h"
#include "gameplay/level.h"
#include "menus/level_select.h"
#include "platform/core/game_object.h"
#include "platform/data/handler_binding.h"
#include "platform/ui/button.h"

namespace sb {
namespace {

// A list of LevelSelect, the handler its buttons call, and the scene the robot shop loads for
// that mode (its mode 0 holds the levels).
struct LevelList {
  // A pointer to member, so one CheckList serves both lists; it is applied to a component as
  // select.*list.buttons.
  std::vector<Ref<Button>> LevelSelect::*buttons;
  const char* field;
  // Compared as text with the method name in a button's binding, so it must match the spelling the
  // scene files use.
  const char* method;
  const char* scene;
  const char* mode;  // as a player reads it: "shooting level 3"
};

const LevelList kLists[] = {
    {&LevelSelect::LevelShootingButtons, "LevelShootingButtons", "PlayLevelShooting", "GamePlay",
     "shooting"},
    {&LevelSelect::LevelTransportButtons, "LevelTransportButtons", "PlayLevel", "Level1",
     "transport"},
};

// The level indices a mode's scene can play: those whose entry holds a level with a LevelModel.
std::set<int> PlayableLevels(const ModeModel& levels) {
  // Holds indices, not a count, so that a gap doesn't shift what follows: if entry 1 is null or
  // has no levelModel, the result is {0, 2}.
  std::set<int> out;
  for (std::size_t i = 0; i < levels.levelControllers.size(); ++i)
    if (const LevelController* l = levels.levelControllers[i].Get(); l && l->levelModel)
      out.insert(static_cast<int>(i));
  return out;
}

// Words the set for a message: {0, 1, 2} spans 2 - 0 + 1 = 3 places for 3 levels and reads "0..2",
// while {0, 2} spans 3 for 2 and is listed as "0 2". The empty set returns first, because it has
// no first or last element to read.
std::string Range(const std::set<int>& levels) {
  if (levels.empty()) return "it has none";
  const bool contiguous = *levels.rbegin() - *levels.begin() + 1 == static_cast<int>(levels.size());
  if (contiguous)
    return "its levels are " + std::to_string(*levels.begin()) + ".." +
           std::to_string(*levels.rbegin());
  std::string out = "its levels are";
  for (int l : levels) out += " " + std::to_string(l);
  return out;
}

void CheckList(const CheckedFile& menu, const LevelSelect& select, const LevelList& list,
               const CheckedFile& target, const ModeModel& levels,
               std::vector<std::string>& problems) {
  const std::string listField = std::string("LevelSelect.") + list.field;
  const std::set<int> playable = PlayableLevels(levels);
  std::set<int> opened;
  const std::vector<Ref<Button>>& buttons = select.*list.buttons;
  for (std::size_t p = 0; p < buttons.size(); ++p) {
    const std::string entry = listField + "[" + std::to_string(p) + "]";
    const Button* button = buttons[p].Get();
    if (!button) {
      problems.push_back(menu.file + ": " + select.gameObject().Path() + ": " + entry +
                         ": none; that place of the list opens no level");
      // The place still counts, so the buttons after an empty one keep their own p.
      continue;
    }
    const std::string at = menu.file + ": " + button->gameObject().Path() + ": ";
    bool calls = false;
    for (std::size_t b = 0; b < button->onClick.size(); ++b) {
      const HandlerBinding& binding = button->onClick[b];
      // A button may call other handlers too; those are passed over without a message.
      if (binding.method != list.method || binding.component != "LevelSelect") continue;
      // Set before the argument is looked at, so a call without an index isn't reported a second
      // time as no call at all.
      calls = true;
      const std::string call = "Button.onClick[" + std::to_string(b) + "]: " + list.method;
      // Null when the argument holds another type, so a float or text gets the message below as
      // well.
      const int* index = std::get_if<int>(&binding.arg);
      if (!index) {
        problems.push_back(at + call + ": no level index; give \"arg\" the level's index from 0");
        continue;
      }
      const std::string level = std::to_string(*index);
      // Recorded even when the index turns out wrong for this place, so that a misplaced button
      // doesn't also make its level count as having no button.
      opened.insert(*index);
      // One message a call: with levels 0..3, a button at place 2 that opens 9 is told the level
      // doesn't exist, and one that opens 3 is told it is out of place.
      if (!playable.count(*index))
        problems.push_back(at + call + "(" + level + "): " + target.name + " has no " + list.mode +
                           " level " + level + " (" + Range(playable) + " in " +
                           levels.gameObject().Path() +
                           "); the button would start a run without a level");
      else if (*index != static_cast<int>(p))
        problems.push_back(at + call + "(" + level + "): the button is at place " +
                           std::to_string(p) + " of " + listField +
                           ", and the list opens place p once level p - 1 is complete, so it "
                           "must open level " +
                           std::to_string(p));
    }
    if (!calls)
      problems.push_back(at + "Button.onClick: calls no LevelSelect." + list.method + "; as " +
                         entry + " it should open " + list.mode + " level " + std::to_string(p));
  }
  for (int l : playable) {
    if (opened.count(l)) continue;
    // Not null, since PlayableLevels kept just the indices whose entry holds a level.
    const LevelController* level = levels.levelControllers[static_cast<std::size_t>(l)].Get();
    problems.push_back(target.file + ": " + levels.gameObject().Path() +
                       ": ModeModel.levelControllers[" + std::to_string(l) +
                       "]: " + level->gameObject().Path() + " has no button: nothing in " +
                       listField + " of " + menu.name + " opens " + list.mode + " level " +
                       std::to_string(l) + ", so no player could choose it");
  }
}

// Registration happens as a side effect of initialising this constant; the comma operator drops
// the call's own result and yields true.
[[maybe_unused]] const bool kCheckAdded = (AddBuildCheck(&CheckLevelLists), true);

}  // namespace

void CheckLevelLists(const std::vector<CheckedFile>& scenes, std::vector<std::string>& problems) {
  for (const CheckedFile& menu : scenes)
    for (const LevelSelect* select : ComponentsIn<LevelSelect>(menu))
      for (const LevelList& list : kLists) {
        const auto target = std::find_if(scenes.begin(), scenes.end(), [&](const CheckedFile& f) {
          return f.name == list.scene;
        });
        if (target == scenes.end()) continue;  // not built: the loader reports why
        // When the scene yields no ModeModel there is nothing to compare with, and the list is
        // passed over without a message.
        if (const ModeModel* levels = LevelsOfFirstMode(*target))
          CheckList(menu, *select, list, *target, *levels, problems);
      }
}

}  // namespace sb
