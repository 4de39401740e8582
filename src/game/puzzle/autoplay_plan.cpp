// Autoplay plan: one bot per level, created once the level's manager is up and
// destroyed at its ending; between levels the plan taps the panel's button.
#include "game/puzzle/autoplay_plan.hpp"

#include <sstream>
#include <system_error>
#include <utility>

#include "engine/app/runner.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/save_cli.hpp"
#include "game/puzzle/manager.hpp"
#include "game/puzzle/puzzle_controls.hpp"

namespace {

// A plan run that cannot leave a panel within this many frames has stalled.
constexpr int kLeaveBudgetFrames = 60 * 20;

bool shown(const eng::SceneObject* o) { return o && o->activeInHierarchy(); }

// The walk starts at `o` itself, so a panel counts as inside itself. A null panel contains
// nothing.
bool inside(const eng::SceneObject* o, const eng::SceneObject* panel) {
  for (; o; o = o->parent())
    if (o == panel) return true;
  return false;
}

// The first shown button of `buttons` on `panel`.
eng::Button* buttonOn(const eng::SceneObject* panel, const std::vector<eng::Ref<eng::Button>>& buttons) {
  for (const auto& b : buttons)
    if (b && shown(&b->object()) && inside(&b->object(), panel)) return b.get();
  return nullptr;
}

// The switch has no default, so a compiler can warn when a new step lacks a word.
const char* stepWord(AutoplayStep s) {
  switch (s) {
    case AutoplayStep::Win:
      return "win";
    case AutoplayStep::Lose:
      return "lose";
    case AutoplayStep::Revive:
      return "revive";
    case AutoplayStep::Menu:
      return "menu";
  }
  return "?";
}

}  // namespace

// Peels off one word per comma, then checks the order. Words must match exactly, so "win, lose"
// fails on the space, and empty text or a trailing comma fails on the empty word; a returned list
// is never empty. "lose,revive,win,menu" passes, while "menu" alone and "win,revive" do not.
std::optional<std::vector<AutoplayStep>> parseAutoplayPlan(std::string_view text) {
  std::vector<AutoplayStep> steps;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view word = text.substr(0, comma);
    if (word == "win")
      steps.push_back(AutoplayStep::Win);
    else if (word == "lose")
      steps.push_back(AutoplayStep::Lose);
    else if (word == "menu")
      steps.push_back(AutoplayStep::Menu);
    else if (word == "revive")
      steps.push_back(AutoplayStep::Revive);
    else
      return std::nullopt;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // The menu ends a run and needs a panel to leave from.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i] == AutoplayStep::Menu && (i == 0 || i + 1 != steps.size())) return std::nullopt;
    // A revive takes back the loss just played; a menu after it has no panel to leave.
    if (steps[i] == AutoplayStep::Revive && (i == 0 || steps[i - 1] != AutoplayStep::Lose ||
                                             (i + 1 < steps.size() && steps[i + 1] == AutoplayStep::Menu)))
      return std::nullopt;
  }
  return steps;
}

// The persistent scene keeps the plan alive while levels are loaded and left.
AutoplayPlan* installAutoplayPlan(eng::Engine& engine, std::vector<AutoplayStep> steps, bool endless) {
  eng::SceneObject* o = engine.createObject("AutoplayPlan", &engine.persistentScene());
  auto* plan = o->addComponent<AutoplayPlan>();
  plan->steps = std::move(steps);
  plan->endless = endless;
  return plan;
}

bool AutoplayPlan::inPlay() const {
  const AutoplayBot* bot = bot_.get();
  auto* ui = Quorlin::Ovalon::OVL_InterfaceController::Instance();
  return bot && !bot->finished() && Manager::Instance() && ui && ui->GamePlay &&
         ui->GamePlay->activeInHierarchy();
}

// Past the end this gives Menu, which the bot set-up treats like Win, since only Lose selects the
// losing goal.
AutoplayStep AutoplayPlan::stepAt(std::size_t i) const {
  return i < steps.size() ? steps[i] : AutoplayStep::Menu;
}

// Frames may still run after the quit request, so ended_ stops onFrame from acting on them.
void AutoplayPlan::end(int exitCode) {
  ended_ = true;
  engine().requestQuit(exitCode);
}

// Uses the same inspection as --inspect-save, which only reads the file. Its closing newline is
// dropped to keep the log entry on one line.
void AutoplayPlan::logSave(std::size_t stepNumber) const {
  const auto file = eng::DataFolder::path() / Quorlin::Ovalon::OVL_SaveSystem::kSaveFileName;
  std::ostringstream line;
  Quorlin::Ovalon::runInspectSave(file, line);
  std::string text = line.str();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  eng::log::info("autoplay: save after step " + std::to_string(stepNumber) + ": " + text);
}

// The name comes from step_ and lastWon_, so this must run before step_ moves on: a win in the
// first step gives step-1-won.png. If the folder can't be created, shotsFolder is cleared and the
// run goes on without shots.
void AutoplayPlan::shootEnding() {
  std::error_code ec;
  std::filesystem::create_directories(shotsFolder, ec);
  if (ec) {
    eng::log::error("autoplay: cannot create the screenshot folder '" + shotsFolder.string() + "' (" +
                    ec.message() + "); give --autoplay-shots a writable folder");
    shotsFolder.clear();
    return;
  }
  const std::string name = "step-" + std::to_string(step_ + 1) + (lastWon_ ? "-won" : "-lost") + ".png";
  eng::ScreenshotQueue::of(engine()).request(shotsFolder / name);
  // Holds the tap back until the next frame, so the panel is still up when the picture is taken.
  tapPending_ = true;
}

void AutoplayPlan::onFrame() {
  playFrames_ = inPlay() ? playFrames_ + 1 : 0;
  if (ended_) return;
  // A house interstitial over the ending's panel (or over the next level) is
  // closed first, once its lock allows, before any panel button is tapped.
  if (closeHouseInterstitial(engine())) return;
  // No bot means the plan is between levels or waiting for a revive.
  if (!bot_) {
    // The limit is 1200 frames. Frames covered by a house interstitial returned above and don't
    // count, and an endless plan never stops here.
    if (++waitFrames_ > kLeaveBudgetFrames && !endless) {
      eng::log::error("autoplay: the plan stalled after step " + std::to_string(step_ + 1) + ": " +
                      (toMenu_ ? "the main menu did not show" : "the next level did not start"));
      return end(1);
    }
    if (tapPending_) {  // the ending's panel was shot last frame
      tapPending_ = false;
      // leaveLevel takes zero as the first attempt, and only then logs the tap or falls back to a
      // handler.
      waitFrames_ = 0;
      leaveLevel();
      return;
    }
    if (reviving_) {
      // The level goes on in the same scene once the video's reward took the loss back.
      Manager* m = Manager::Instance();
      auto* gp = m ? m->gamePlay.get() : nullptr;
      // The revive has worked once the lost hearts are below the limit and the loss panel is gone;
      // until both hold, the plan keeps waiting.
      if (!m || !gp || m->healthCounter >= Manager::kHearts || shown(gp->GameLooseDialogue.get())) return;
      reviving_ = false;
      eng::log::info("autoplay: revived, " + std::to_string(Manager::kHearts - m->healthCounter) +
                     " heart(s) left");
      // The exchange resets the number so each save is logged once. Step numbers start at 1, which
      // leaves 0 free to mean nothing pending.
      if (saveToLog_) logSave(std::exchange(saveToLog_, 0));
      // The revive was a step of its own. In "lose,revive" step_ goes from 1 to 2 and the plan is
      // done; in "lose,revive,win" the same level goes on with a bot that plays to win.
      if (++step_ >= steps.size()) {
        eng::log::info("autoplay: plan done");
        return end(0);
      }
      AutoplayBot* bot = installAutoplay(
          engine(), stepAt(step_) == AutoplayStep::Lose ? AutoplayGoal::Lose : AutoplayGoal::Win);
      // The plan decides when the run ends; with the default the bot would quit at its first
      // ending.
      bot->quitWhenDone = false;
      bot_ = bot;
      waitFrames_ = 0;
      return;
    }
    // After an ending: wait until the old level's manager is gone. A tap that
    // came too early for the panel's button (not interactable yet) is repeated,
    // as a player would tap again.
    if (oldManager_) {
      // waitFrames_ is at least 1 here, so a repeated tap never runs the handler fallbacks again.
      if (waitFrames_ % kRetapFrames == 0) {
        ++retaps;
        leaveLevel();
      }
      return;
    }
    auto* ui = Quorlin::Ovalon::OVL_InterfaceController::Instance();
    if (toMenu_) {
      // The menu counts as reached only when a new manager exists and the menu panel is shown.
      if (Manager::Instance() && ui && shown(ui->MainMenu.get())) {
        eng::log::info("autoplay: back at the menu");
        if (saveToLog_) logSave(saveToLog_);
        eng::log::info("autoplay: plan done");
        end(0);
      }
      return;
    }
    // The old manager is gone by now, so this one belongs to the next level.
    if (Manager::Instance()) {
      if (saveToLog_) logSave(std::exchange(saveToLog_, 0));
      AutoplayBot* bot = installAutoplay(
          engine(), stepAt(step_) == AutoplayStep::Lose ? AutoplayGoal::Lose : AutoplayGoal::Win);
      bot->quitWhenDone = false;
      bot_ = bot;
      waitFrames_ = 0;
    }
    return;
  }
  AutoplayBot* bot = bot_.get();
  if (bot && bot->finished()) levelEnded();
}

// Reads the ending from the panels, removes the bot, checks the result against the step and picks
// the way out. Clearing bot_ is what sends the following frames into the between-levels branch of
// onFrame.
void AutoplayPlan::levelEnded() {
  Manager* m = Manager::Instance();
  auto* gp = m ? m->gamePlay.get() : nullptr;
  lastWon_ = gp && shown(gp->GameWinDialogue.get());
  const bool lost = gp && shown(gp->GameLooseDialogue.get());
  // Whatever is not a win adds to levelsLost, including a bot that ran out of frames. In a plan
  // that isn't endless, the check of `lost` below still stops on that case.
  lastWon_ ? ++levelsWon : ++levelsLost;
  engine().destroy(&bot_->object());
  bot_.reset();

  const AutoplayStep step = stepAt(step_);
  const std::size_t played = step_ + 1;
  if (!endless) {
    const std::string onScreen = m && m->currentLevelText ? m->currentLevelText->text : std::string("?");
    eng::log::info("autoplay: step " + std::to_string(step_ + 1) + " of " + std::to_string(steps.size()) +
                   " (" + stepWord(step) + ") ended on the level shown as " + onScreen);
    const bool reached = step == AutoplayStep::Win ? lastWon_ : lost;
    if (!reached) {
      eng::log::error(std::string("autoplay: the plan stopped at step ") + std::to_string(step_ + 1) +
                      ": wanted a " + (step == AutoplayStep::Win ? "win" : "loss") + ", the level " +
                      (lastWon_ ? "was won"
                       : lost   ? "was lost"
                                : "did not end"));
      return end(1);
    }
    if (!shotsFolder.empty()) shootEnding();
  }
  // A negative stopAfterLevels means no limit.
  if (stopAfterLevels >= 0 && levelsPlayed() >= stopAfterLevels) return end(0);

  std::size_t next = step_ + 1;
  // An endless plan wraps round: after the last of three steps, next is 3 and becomes 0.
  if (endless && next >= steps.size()) next = 0;
  if (next >= steps.size()) {
    if (!endless) logSave(played);
    eng::log::info("autoplay: plan done");
    return end(0);
  }
  // step_ stays on the finished step here, as the menu needs no bot.
  if (steps[next] == AutoplayStep::Menu) {
    leave_ = Leave::Menu;
    toMenu_ = true;
  } else if (steps[next] == AutoplayStep::Revive) {
    leave_ = Leave::Revive;
    step_ = next;
  } else {
    leave_ = lastWon_ ? Leave::Next : Leave::Retry;
    step_ = next;
  }
  // Uses the number taken before step_ moved, so the save logged later carries the step that
  // produced it.
  if (!endless) saveToLog_ = played;
  // A revive stays in this level: there is no old manager to wait out.
  oldManager_ = leave_ == Leave::Revive ? nullptr : m;
  reviving_ = leave_ == Leave::Revive;
  waitFrames_ = 0;
  // With a screenshot pending, onFrame makes this call on the next frame instead.
  if (!tapPending_) leaveLevel();
}

// Finds the button for the chosen way out and clicks it. Called for the first tap and again for
// each retap, so whatever must happen once is tied to waitFrames_ being 0.
void AutoplayPlan::leaveLevel() {
  // After a revive there is no old manager, so the current one supplies the panels.
  Manager* m = oldManager_ ? oldManager_.get() : Manager::Instance();
  auto* gp = m ? m->gamePlay.get() : nullptr;
  if (!gp) return;
  auto* controls = engine().findFirst<PuzzleControls>();
  eng::SceneObject* panel = lastWon_ ? gp->GameWinDialogue.get() : gp->GameLooseDialogue.get();
  eng::Button* button = nullptr;
  switch (leave_) {
    case Leave::Next:
      button = gp->GameWinNextButton ? gp->GameWinNextButton->getComponent<eng::Button>() : nullptr;
      break;
    case Leave::Retry:
      button = controls ? buttonOn(panel, controls->retryButtons) : nullptr;
      // No retry button on screen (a level that did not end): the retry's own
      // handler, once, as it has no guard against a second reload.
      if (!button && waitFrames_ == 0) {
        eng::log::warning("autoplay: no retry button on the loss panel; retrying through its handler");
        gp->ReloadGame();
      }
      break;
    case Leave::Revive:
      // A revive has no handler to fall back on: without a visible offer the plan ends with exit
      // code 1.
      if (auto* b = gp->ReviveButton.get(); b && b->object().activeInHierarchy()) button = b;
      if (!button) {
        eng::log::error("autoplay: no revive offer on the loss panel (no rewarded video ready)");
        return end(1);
      }
      break;
    case Leave::Menu:
      // A win tries its own menu button first; otherwise the shared list is searched for one on
      // the panel that is showing.
      if (lastWon_ && gp->GameWinMenuButton) button = gp->GameWinMenuButton->getComponent<eng::Button>();
      if (!button && controls) button = buttonOn(panel, controls->menuButtons);
      if (!button && waitFrames_ == 0) {
        eng::log::warning("autoplay: no menu button on the panel; leaving through its handler");
        gp->LoadMainMenu();
      }
      break;
  }
  // With no button yet, nothing happens now, and onFrame tries again while the old manager is
  // still there.
  if (!button) return;
  if (waitFrames_ == 0) eng::log::info("autoplay: tapping " + button->object().name);
  button->click();
}
