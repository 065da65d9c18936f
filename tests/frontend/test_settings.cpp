// The in-game menu, the settings menu and its graphics, refresh-rate, audio
// and preferences dialogs, and the sliders: entries by kind of game and
// phase, questions and results, what reaches the engine and the settings
// store, the confirmation clock and the placement on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/engine.h"
#include "frontend/audiosettings.h"
#include "frontend/controls/slider.h"
#include "frontend/controls/universalmenu.h"
#include "frontend/quickmenu.h"
#include "frontend/settingsdialog.h"
#include "frontend_screen_fixture.h"
#include "gamescreen/textformat.h"
#include "platform/settings/profile.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/phasecmds.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/listctrl.h"
#include "ui/controls/selectctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"
#include "ui/dialogs/dialogbox.h"

namespace {

using namespace Windows;

class Settings : public frontendtest::FrontEndScreenTest {
 protected:
  void TearDown() override {
    for (auto& w : mMade)
      if (w->mValid) w->Invalidate();
    mMade.clear();
    XAudioSettingsDialog::t = 0.0f;
    FrontEndScreenTest::TearDown();
  }
  template <class W>
  W* keep(W* w) {
    mMade.emplace_back(w);
    return w;
  }
  // A game screen over a game of the kind and phase; own turns ended.
  void gameOf(GAME_TYPE kind, GAME_PHASE phase, int turnsEnded = 0) {
    newScreen();
    screen->pGameData = twoLands(phase, ALIENS, kind).release();
    XGameData* gd = screen->pGameData;
    gd->game_type = kind;
    for (int i = 0; i < turnsEnded; ++i)
      gd->history->Add(new XEndTurnCmd(gd->player->color), false, true);
    ASSERT_EQ(gd->GetTurnNumber(), turnsEnded);
  }
  // The keys of the menu's entries; each entry writes the key's word.
  static std::vector<std::string> entries(XQuickMenu* menu) {
    std::vector<std::string> out;
    for (auto& c : menu->mMenu->mChildren) {
      auto* item = dynamic_cast<XLocalCtrlItem*>(c.get());
      if (!item) continue;
      const std::string key = item->mRectLog.Key();
      auto* text = dynamic_cast<XLocalTextCtrlItem*>(item);
      EXPECT_NE(text, nullptr) << key;
      if (text) {
        EXPECT_EQ(text->GetText(), std::string(XWin::GetString(key.c_str()))) << key;
      }
      out.push_back(key);
    }
    return out;
  }
  // The text of the question in front.
  static std::string question() {
    auto* box = dynamic_cast<XMessageBox*>(front());
    return box && box->mText ? gamescreentest::joinedLines(*box->mText) : "";
  }
  // Answers the question in front: 0 OK, 1 Cancel.
  static void answer(int result) {
    auto* box = dynamic_cast<XMessageBox*>(front());
    ASSERT_TRUE(box);
    box->mResult = result;
    XWin::BreakLoop();
  }
  std::vector<XPtr<XWin>> mMade;
};

// ---- The in-game menu.

TEST_F(Settings, InGameMenuEntriesFollowTheKindOfGameAndThePhase) {
  struct Case {
    const char* name;
    GAME_TYPE kind;
    GAME_PHASE phase;
    int turns;
    std::vector<const char*> keys;
  };
  const std::vector<Case> cases = {
      {"replay",
       GT_REPLAY,
       GPH_SHOW_REPLAY,
       0,
       {"igm_statistics", "mm_options", "igm_exitwindows", "igm_exittomenu", "igm_continreplay"}},
      {"online, second turn",
       GT_ONLINE,
       GPH_COMBAT,
       1,
       {"igm_help", "mm_options", "igm_sendmessage", "igm_creatreplay", "igm_exitwindows",
        "igm_exittomenu", "igm_return"}},
      {"online, third turn",
       GT_ONLINE,
       GPH_COMBAT,
       2,
       {"igm_help", "mm_options", "igm_sendmessage", "igm_creatreplay", "igm_surrender",
        "igm_exitwindows", "igm_exittomenu", "igm_return"}},
      {"online, moves shown",
       GT_ONLINE,
       GPH_SHOW_MOVEMENT,
       2,
       {"igm_help", "mm_options", "igm_creatreplay", "igm_surrender", "igm_exitwindows",
        "igm_exittomenu", "igm_return"}},
      {"scenario",
       GT_SCENARIO,
       GPH_COMBAT,
       0,
       {"igm_gameobj", "igm_help", "mm_options", "igm_savegame", "igm_loadgame", "igm_creatreplay",
        "igm_restartscen", "igm_exitwindows", "igm_exittomenu", "igm_return"}},
      {"campaign, moves shown",
       GT_CAMPAIGN,
       GPH_SHOW_MOVEMENT,
       0,
       {"igm_help", "mm_options", "igm_creatreplay", "igm_restartscen", "igm_exitwindows",
        "igm_exittomenu", "igm_return"}},
      {"deathmatch",
       GT_DEATHMATCH,
       GPH_DEPLOYMENT,
       0,
       {"igm_help", "mm_options", "igm_savegame", "igm_loadgame", "igm_creatreplay",
        "igm_exitwindows", "igm_exittomenu", "igm_return"}},
      {"hot seat",
       GT_HOTSEAT,
       GPH_COMBAT,
       0,
       {"igm_help", "mm_options", "igm_savegame", "igm_loadgame", "igm_creatreplay",
        "igm_exitwindows", "igm_exittomenu", "igm_return"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gameOf(c.kind, c.phase, c.turns);
    auto* menu = keep(new XQuickMenu);
    EXPECT_EQ(entries(menu), std::vector<std::string>(c.keys.begin(), c.keys.end()));
    EXPECT_EQ(menu->width(), XQuickMenu::WIDTH);
    EXPECT_EQ(menu->height(), menu->mMenu->height());
    EXPECT_EQ(menu->mLeft, (800 - menu->width()) / 2);
    EXPECT_EQ(menu->mTop, (600 - menu->height()) / 2);
    menu->Invalidate();
    screen->Invalidate();
    screen = nullptr;
  }
}

TEST_F(Settings, LeavingAGameAsksByKindAndSaveState) {
  struct Case {
    const char* name;
    GAME_TYPE kind;
    int saved;
    const char* key;  // null: nothing asked
  };
  const Case cases[] = {
      {"replay", GT_REPLAY, 0, nullptr},
      {"hot seat saved since the last click", GT_HOTSEAT, 1, "warning_022"},
      {"hot seat clicked since", GT_HOTSEAT, 0, "warning_021"},
      {"online", GT_ONLINE, 1, "warning_020"},
      {"saved since the last click", GT_SCENARIO, 1, "warning_022"},
      {"clicked since", GT_SCENARIO, 0, "warning_021"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gameOf(c.kind, GPH_COMBAT);
    screen->mSavedSinceLastClick = c.saved;
    auto* menu = keep(new XQuickMenu);
    std::string asked;
    steps({[&] {
      asked = question();
      answer(0);
    }});
    menu->onExitGame();
    EXPECT_EQ(asked, c.key ? XWin::GetString(c.key) : "");
    EXPECT_EQ(menu->mResult, 1);
    menu->Invalidate();
    screen->Invalidate();
    screen = nullptr;
  }
}

TEST_F(Settings, RefusingToQuitKeepsTheMenuOpenWithTheFocus) {
  gameOf(GT_SCENARIO, GPH_COMBAT);
  auto* menu = keep(new XQuickMenu);
  std::string asked;
  steps({[&] {
    asked = question();
    answer(1);
  }});
  menu->onExitToWin();
  EXPECT_EQ(asked, XWin::GetString("warning_030"));
  EXPECT_EQ(menu->mResult, 0);
  EXPECT_EQ(XWin::focused.get(), menu->mMenu);
  EXPECT_EQ(mEngine->mQuit, 0);
}

TEST_F(Settings, EscapeClosesTheMenuOnlyWhenItGoesDown) {
  gameOf(GT_SCENARIO, GPH_COMBAT);
  XPtr<XQuickMenu> menu(new XQuickMenu);
  auto& k = mEngine->mInput->mKeyboard;
  int passes = 0;
  steps({[&] {
           // Another key goes down while Escape is held from before.
           k.mKeys[KEY_ESCAPE] = k.mPrevKeys[KEY_ESCAPE] = 0x80;
           menu->onAnyKeyDown();
           k.mKeys[KEY_ESCAPE] = k.mPrevKeys[KEY_ESCAPE] = 0;
           ++passes;
         },
         [&] { ++passes; }, [&] { press(KEY_ESCAPE); }});
  menu->DoModal(false);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(menu->mResult, 0);
  menu->Invalidate();
}

TEST_F(Settings, OptionsOpensTheSettingsMenuAboveTheInGameMenu) {
  gameOf(GT_SCENARIO, GPH_COMBAT);
  XPtr<XQuickMenu> menu(new XQuickMenu);
  XWin* settings = nullptr;
  XWin* after = nullptr;
  steps({[&] { menu->onOptions(); },
         [&] {
           settings = front();
           auto* s = dynamic_cast<XSettingsDialog*>(settings);
           ASSERT_TRUE(s);
           EXPECT_EQ(s->mMenu->Type(), MENU_TYPE_1) << "in a game";
           s->onBack();
         },
         [&] {
           after = front();
           XWin::BreakLoop();
         }});
  menu->DoModal(false);
  EXPECT_NE(settings, nullptr);
  EXPECT_EQ(after, menu.get());
  menu->Invalidate();
}

// ---- The sliders.

TEST_F(Settings, SliderClicksArrowsAndLabel) {
  auto* slider = keep(new XSimpleSlider("Music", 30));
  mMain->Add(slider, false);
  slider->MoveTo(100, 200);
  for (auto [dx, value] : {std::pair{50, 0}, {60, 0}, {110, 50}, {160, 100}, {300, 100}}) {
    XPoint p{100 + dx, 210};
    slider->onLeftButtonDown(&p);
    EXPECT_EQ(slider->mValue, value) << dx;
  }
  slider->mValue = 1;
  slider->onDraw();
  EXPECT_EQ(std::string(slider->mLabel->GetText()), "Music (1%)");
  slider->mValue = 0;
  slider->onDraw();
  EXPECT_EQ(std::string(slider->mLabel->GetText()), FormatText("g_040", "sd", "Music", 0));
  EXPECT_NE(std::string(slider->mLabel->GetText()), "Music (0%)");

  // An arrow going down moves 2 in its first frame (the key and the frame
  // step), 1 in each further frame; it stops at 100.
  XWin::SetFocus(slider);
  slider->mValue = 50;
  key(XSimpleSlider::KEY_RIGHT, true);
  mEngine->mInput->mKeyboard.mPrevKeys[XSimpleSlider::KEY_RIGHT] = 0;
  mEngine->HandleKeyboard();
  XWin::RunGUI();
  EXPECT_EQ(slider->mValue, 52);
  XWin::RunGUI();
  EXPECT_EQ(slider->mValue, 53);
  slider->mValue = 98;
  for (int i = 0; i < 3; ++i) XWin::RunGUI();
  EXPECT_EQ(slider->mValue, 100);
  key(XSimpleSlider::KEY_RIGHT, false);
  XWin::SetFocus(nullptr);
  XWin::RunGUI();
  EXPECT_EQ(slider->mValue, 100);
}

// Built from the stored gamma, the slider shows the nearest value and
// applies nothing until it moves; then it applies and stores each new value.
TEST_F(Settings, GammaSliderShowsTheStoredGammaAndAppliesOnlyAMove) {
  struct Case {
    float gamma;
    int value;
    const char* label;
  };
  for (const Case& c : {Case{1.234f, 27, "Gamma 0.81"}, Case{0.72f, 78, "Gamma 1.39"},
                        Case{0.73f, 77, "Gamma 1.37"}, Case{1.2f, 30, "Gamma 0.83"},
                        Case{2.5f, 0, "Gamma 0.67"}, Case{0.1f, 100, "Gamma 2.00"}}) {
    SCOPED_TRACE(c.gamma);
    mEngine->mParams.Gamma = c.gamma;
    auto* slider = keep(new XGammaSlider("Gamma", c.gamma));
    mMain->Add(slider, false);
    EXPECT_EQ(slider->mValue, c.value);
    slider->onDraw();
    EXPECT_EQ(mEngine->mParams.Gamma, c.gamma);
    EXPECT_EQ(enVelkorProfile::GetFloat("Graphix", "Gamma", -1.0f), -1.0f) << "nothing stored";
    EXPECT_EQ(std::string(slider->mLabel->GetText()), c.label);
  }
  EXPECT_EQ(keep(new XGammaSlider("Gamma", std::nanf("")))->mValue, 0) << "a damaged setting";

  auto* slider = keep(new XGammaSlider("Gamma", 1.234f));
  mMain->Add(slider, false);
  for (auto [value, gamma, label] : {std::tuple{50, 1.0f, "Gamma 1.00"},
                                     {0, 1.5f, "Gamma 0.67"},
                                     {100, 0.5f, "Gamma 2.00"},
                                     {27, 1.23f, "Gamma 0.81"}}) {
    slider->mValue = value;
    slider->onDraw();
    EXPECT_FLOAT_EQ(mEngine->mParams.Gamma, gamma);
    EXPECT_FLOAT_EQ(enVelkorProfile::GetFloat("Graphix", "Gamma", -1.0f), gamma);
    EXPECT_EQ(std::string(slider->mLabel->GetText()), label);
  }
}

// ---- The settings menu and the graphics dialog.

TEST_F(Settings, SettingsMenuOutsideAGameAndItsPlace) {
  auto* dialog = keep(new XSettingsDialog);
  EXPECT_EQ(dialog->mMenu->Type(), MENU_TYPE_2);
  EXPECT_EQ(dialog->mLeft, (800 - 246) / 2);
  EXPECT_EQ(dialog->mTop, (600 - 300) / 2);
  XWin::onChangeResolution(1023, 767);
  EXPECT_EQ(dialog->mLeft, (1023 - 246) / 2);
  EXPECT_EQ(dialog->mTop, (767 - 300) / 2);
  EXPECT_EQ(dialog->mMenu->mLeft, dialog->mLeft);
}

TEST_F(Settings, GraphicsDialogPutsItsChoicesIntoTheEngineBlock) {
  mEngine->mParams.PSCap = 0.3f;
  mEngine->mParams.ShadowsLevel = 2;
  mEngine->mParams.RefreshRate = 75;
  auto* dialog = keep(new XGraphicsSettingsDialog);
  EXPECT_EQ(SelectBoxValue(dialog->mEffects), 100) << "a cap of 0.3 shows the first state";
  EXPECT_EQ(SelectBoxValue(dialog->mShadows), 2);
  EXPECT_EQ(SelectBoxValue(dialog->mCamera), 0) << "the fixed camera";
  EXPECT_EQ(dialog->width(), 440);

  dialog->mShadows->SelectByIndex(4);    // "g_010"
  dialog->mCamera->SelectByIndex(1);     // "g_013"
  dialog->mHitPoints->SelectByIndex(1);  // "g_016"
  dialog->mTextures->SelectByIndex(2);   // 4
  dialog->mWater->SelectByIndex(1);      // 0
  dialog->mVSync->SelectByIndex(0);      // 1
  dialog->mEffects->SelectByIndex(3);    // 10
  const enEngineParams p = dialog->ChosenParams();
  EXPECT_EQ(p.ShadowsLevel, 4u);
  EXPECT_EQ(p.DrawShadows, 0);
  EXPECT_EQ(p.FixedCamera, 0);
  EXPECT_EQ(p.HitPointsByNumbers, 1);
  EXPECT_EQ(p.HitPoints3D, 1);
  EXPECT_EQ(p.TexturesResolution, 4);
  EXPECT_EQ(p.WaterShading, 0);
  EXPECT_EQ(p.vSync, 1);
  EXPECT_FLOAT_EQ(p.PSCap, 0.1f);
  EXPECT_EQ(p.RefreshRate, 75) << "applying never changes the rate by itself";

  dialog->mShadows->SelectByIndex(1);
  dialog->mEffects->SelectByIndex(0);
  EXPECT_EQ(dialog->onApply(), 0);
  EXPECT_TRUE(dialog->mValid) << "the dialog stays open";
  using P = enVelkorProfile;
  EXPECT_EQ(P::GetInt("Graphix", "ShadowsLevel", -1), 1);
  EXPECT_EQ(P::GetInt("Graphix", "FixedCamera", -1), 0);
  EXPECT_EQ(P::GetInt("Graphix", "HitPointsByNumbers", -1), 1);
  EXPECT_EQ(P::GetInt("Graphix", "TexturesResolution", -1), 4);
  EXPECT_EQ(P::GetInt("Graphix", "RefreshRate", -1), 75);
  EXPECT_FLOAT_EQ(P::GetFloat("Graphix", "PSCap", -1.0f), 1.0f);
  EXPECT_EQ(mEngine->mParams.FixedCamera, 0);
}

TEST_F(Settings, ApplyKeepsAModeThePlayerDidNotChoose) {
  // The window's 800 x 600 is none of the display's modes: the selector
  // shows it all the same, and it stays until the player picks a mode.
  mEngine->mParams.Width = 800;
  mEngine->mParams.Height = 600;
  mEngine->mParams.ColorDepth = 32;
  mEngine->mParams.RefreshRate = 75;
  mEngine->mParams.FullScreen = 0;
  auto* dialog = keep(new XGraphicsSettingsDialog);
  dialog->mModes = {WHD{1024, 768, 32}, WHD{1280, 1024, 32}};
  for (const char* text : {"1024x768x32", "1280x1024x32"})
    dialog->mModeSelector->AddItem(text, true);
  ASSERT_STREQ(dialog->mModeSelector->GetText(), "800x600x32");

  dialog->mDisplay->SelectByIndex(0);  // "g_002": full screen
  dialog->mWater->SelectByIndex(1);    // 0
  const enEngineParams p = dialog->ChosenParams();
  EXPECT_EQ(p.FullScreen, 1);
  EXPECT_EQ(p.WaterShading, 0);
  EXPECT_EQ(std::tie(p.Width, p.Height, p.ColorDepth), std::make_tuple(800, 600, 32));
  EXPECT_EQ(dialog->onApply(), 0);
  using P = enVelkorProfile;
  EXPECT_EQ(P::GetInt("Graphix", "Width", -1), 800);
  EXPECT_EQ(P::GetInt("Graphix", "Height", -1), 600);
  EXPECT_EQ(P::GetInt("Graphix", "RefreshRate", -1), 75);

  dialog->mModeSelector->Select("1280x1024x32");
  const enEngineParams chosen = dialog->ChosenParams();
  EXPECT_EQ(std::tie(chosen.Width, chosen.Height), std::make_tuple(1280, 1024));
}

// ---- The refresh rate.

class RefreshRate : public Settings {
 protected:
  // Runs the dialog: the rate of the state index is chosen and OK pressed;
  // then the clock moves by each step, a pass each, the question's answer
  // at the end (none: it times out).
  void confirm(DWORD start, std::vector<DWORD> moves, int answerWith, int& rateAsked,
               bool& stillOpen) {
    uitest::clockNow() = start;
    stillOpen = false;
    XPtr<XRefreshRateDialog> dialog(new XRefreshRateDialog(60));
    XRefreshRateDialog* d = dialog.get();
    std::vector<std::function<void()>> s;
    s.push_back([d] {
      d->mRate->SelectByIndex(3);  // 75
      d->onOk();
    });
    s.push_back([&] { rateAsked = mEngine->mParams.RefreshRate; });
    // Each move finds the question still standing.
    for (DWORD m : moves)
      s.push_back([m] {
        EXPECT_TRUE(dynamic_cast<XMessageBox*>(front())) << "at " << uitest::clockNow();
        uitest::clockNow() += m;
      });
    if (answerWith >= 0) s.push_back([answerWith] { answer(answerWith); });
    // Reached only while the dialog is still open.
    s.push_back([&stillOpen, d] {
      stillOpen = true;
      d->onCancel();
    });
    steps(s);
    dialog->DoModal(false);
    dialog->Invalidate();
  }
};

TEST_F(RefreshRate, TheQuestionLeftStandingRevertsAfterFifteenSeconds) {
  struct Case {
    const char* name;
    DWORD start;
  };
  for (const Case& c : {Case{"plain", 1000}, Case{"across the wrap", 0xFFFFF000u}}) {
    SCOPED_TRACE(c.name);
    mEngine->mParams.RefreshRate = 60;
    int asked = 0;
    bool open = false;
    // 15 s exactly still waits; one more millisecond is Cancel.
    confirm(c.start, {10000, 5000, 1}, -1, asked, open);
    EXPECT_EQ(asked, 75);
    EXPECT_EQ(mEngine->mParams.RefreshRate, 60);
    EXPECT_EQ(enVelkorProfile::GetInt("Graphix", "RefreshRate", -1), 60);
    EXPECT_TRUE(open);
  }
}

TEST_F(RefreshRate, OkWithinFifteenSecondsKeepsTheRateAndCloses) {
  mEngine->mParams.RefreshRate = 60;
  int asked = 0;
  bool open = true;
  confirm(0xFFFFFF00u, {14000}, 0, asked, open);
  EXPECT_EQ(mEngine->mParams.RefreshRate, 75);
  EXPECT_EQ(enVelkorProfile::GetInt("Graphix", "RefreshRate", -1), 75);
  EXPECT_FALSE(open);
}

// ---- Audio and preferences.

// The sliders show the stored volumes (0.29 as 29, 0.999 as 100) and the
// box a stored field other than 2 or 5 as 2; every 0.3 s the dialog hands
// them back, the stored values of the controls not moved and the values of
// those moved.
TEST_F(Settings, AudioSlidersShowTheStoredVolumesAndHandThemBack) {
  mEngine->mParams.MusicVolume = 0.29f;
  mEngine->mParams.FXVolume = 0.57f;
  mEngine->mParams.GUIVolume = 0.999f;
  mEngine->mParams.Field = 3;
  auto* dialog = keep(new XAudioSettingsDialog);
  EXPECT_EQ(dialog->mMusic->mValue, 29);
  EXPECT_EQ(dialog->mEffects->mValue, 57);
  EXPECT_EQ(dialog->mInterface->mValue, 100);
  EXPECT_EQ(SelectBoxValue(dialog->mField), 2);
  EXPECT_EQ(dialog->mLeft, (800 - 440) / 2);

  enTimer::m_lastFrameDelta = 0.2f;
  dialog->Run();
  using P = enVelkorProfile;
  EXPECT_EQ(P::GetFloat("Sound", "MusicVolume", -1.0f), -1.0f) << "nothing before 0.3 s";
  dialog->Run();
  EXPECT_FLOAT_EQ(P::GetFloat("Sound", "MusicVolume", -1.0f), 0.29f);
  EXPECT_FLOAT_EQ(P::GetFloat("Sound", "FXVolume", -1.0f), 0.57f);
  EXPECT_FLOAT_EQ(P::GetFloat("Sound", "GUIVolume", -1.0f), 0.999f);
  EXPECT_EQ(P::GetInt("Sound", "Field", -1), 3);

  dialog->mInterface->mValue = 80;
  dialog->mField->SelectByIndex(1);  // "mac_as_003": 5
  dialog->Run();
  dialog->Run();
  EXPECT_FLOAT_EQ(P::GetFloat("Sound", "MusicVolume", -1.0f), 0.29f);
  EXPECT_FLOAT_EQ(P::GetFloat("Sound", "GUIVolume", -1.0f), 0.8f);
  EXPECT_EQ(P::GetInt("Sound", "Field", -1), 5);
}

// "Audio" opens its dialog as the button goes down. The pointer going on over
// the sliders before the button comes up moves none of them: the dialog
// stores the player's volumes. A press on a slider moves it, and it follows
// the pointer until the button comes up.
TEST_F(Settings, OnlyAPressOnASliderMovesIt) {
  mEngine->mParams.MusicVolume = 0.25f;
  mEngine->mParams.FXVolume = 1.0f;
  mEngine->mParams.GUIVolume = 0.7f;
  enTimer::m_lastFrameDelta = 0.2f;  // the dialog stores every second pass
  XPtr<XSettingsDialog> menu(new XSettingsDialog);
  XWin* entry = nullptr;
  for (auto& c : menu->mMenu->mChildren)
    if (auto* item = dynamic_cast<XLocalTextCtrlItem*>(c.get());
        item && item->GetText() == std::string(XWin::GetString("mm_audio")))
      entry = item;
  ASSERT_NE(entry, nullptr);

  using P = enVelkorProfile;
  struct Stored {
    float music, effects, gui;
  };
  std::vector<Stored> stored;  // after the press on "Audio", after the drag
  auto store = [&] {
    stored.push_back({P::GetFloat("Sound", "MusicVolume", -1.0f),
                      P::GetFloat("Sound", "FXVolume", -1.0f),
                      P::GetFloat("Sound", "GUIVolume", -1.0f)});
  };
  XAudioSettingsDialog* audio = nullptr;
  // The pointer dx pixels right of a slider's left edge, the left button as
  // given.
  auto at = [&](XSimpleSlider* XAudioSettingsDialog::*slider, int dx, bool held) {
    if (!audio) return;
    XSimpleSlider* s = audio->*slider;
    mouse(s->mLeft + dx, (s->mTop + s->mBottom) / 2, held);
  };
  using D = XAudioSettingsDialog;
  // The press on "Audio" runs the dialog's loop, which runs the steps after
  // it; the button is still held there.
  const int x = (entry->mLeft + entry->mRight) / 2, y = (entry->mTop + entry->mBottom) / 2;
  steps({[&] { mouse(x, y, true); },
         [&] {
           audio = dynamic_cast<XAudioSettingsDialog*>(front());
           ASSERT_NE(audio, nullptr);
           at(&D::mMusic, 170, true);
         },
         [&] { at(&D::mEffects, 20, true); }, [&] { at(&D::mInterface, 170, true); },
         [&] { at(&D::mInterface, 170, false); }, [] {}, [] {},
         [&] {
           store();
           at(&D::mMusic, 78, true);  // a press on the music slider: 18
         },
         [&] { at(&D::mMusic, 110, true); },   // dragged: 50
         [&] { at(&D::mMusic, 300, false); },  // up, right of the slider
         [&] { at(&D::mMusic, 20, false); },   // back over it, the button up
         [] {}, [] {},
         [&] {
           store();
           if (audio) audio->onBack();
         },
         [&] { menu->onBack(); }});
  menu->DoModal(false);
  menu->Invalidate();
  ASSERT_NE(audio, nullptr);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_FLOAT_EQ(stored[0].music, 0.25f);
  EXPECT_FLOAT_EQ(stored[0].effects, 1.0f);
  EXPECT_FLOAT_EQ(stored[0].gui, 0.7f);
  EXPECT_FLOAT_EQ(stored[1].music, 0.5f);
  EXPECT_FLOAT_EQ(stored[1].effects, 1.0f);
  EXPECT_FLOAT_EQ(stored[1].gui, 0.7f);
  EXPECT_FLOAT_EQ(mEngine->mParams.MusicVolume, 0.5f);
}

// Opening a settings page and leaving it changes no setting, whatever the
// store held: each page is opened over each set of awkward stored values,
// drawn and run for more than 0.3 s of frames (the audio page hands its
// values over), and left; the store's file and the engine's record stay as
// they were.
TEST_F(Settings, OpeningAndLeavingAPageChangesNoSetting) {
  struct Stored {
    const char* name;
    float gamma = 1.0f;
    float music = 1.0f, effects = 1.0f, gui = 1.0f;
    int field = 2;
    float psCap = 1.0f;
    int shadows = 0, refresh = 60, vSync = 0, water = 1, textures = 1, hitPoints = 0;
  };
  const Stored stored[] = {
      {.name = "gamma 0.72", .gamma = 0.72f},
      {.name = "gamma 0.73", .gamma = 0.73f},
      {.name = "gamma 1.2", .gamma = 1.2f},
      {.name = "gamma 1.234", .gamma = 1.234f},
      {.name = "gamma beyond the slider", .gamma = 2.5f},
      {.name = "volumes 0.29, 0.57, 0.999", .music = 0.29f, .effects = 0.57f, .gui = 0.999f},
      {.name = "volumes 0.555, 0.001, 0 and field 3",
       .music = 0.555f,
       .effects = 0.001f,
       .gui = 0.0f,
       .field = 3},
      {.name = "boxes between their states",
       .psCap = 0.3f,
       .shadows = 9,
       .refresh = 77,
       .vSync = 2,
       .water = 2,
       .textures = 3,
       .hitPoints = 5},
  };
  struct Page {
    const char* name;
    std::function<XDialog*()> make;
    std::function<void(XDialog*)> leave;
  };
  const Page pages[] = {
      {"the settings menu", [] { return new XSettingsDialog; },
       [](XDialog* d) { static_cast<XSettingsDialog*>(d)->onBack(); }},
      {"graphics, Escape", [] { return new XGraphicsSettingsDialog; },
       [this](XDialog*) { press(KEY_ESCAPE); }},
      {"graphics, mb_back", [] { return new XGraphicsSettingsDialog; },
       [](XDialog* d) { static_cast<XGraphicsSettingsDialog*>(d)->onBack(); }},
      {"refresh rate, mb_cancel",
       [this] { return new XRefreshRateDialog(mEngine->mParams.RefreshRate); },
       [](XDialog* d) { static_cast<XRefreshRateDialog*>(d)->onCancel(); }},
      {"audio, Escape", [] { return new XAudioSettingsDialog; },
       [this](XDialog*) { press(KEY_ESCAPE); }},
      {"audio, mb_ok", [] { return new XAudioSettingsDialog; },
       [](XDialog* d) { static_cast<XAudioSettingsDialog*>(d)->onBack(); }},
      {"gameplay, mt_cancel", [] { return new XPreferencesDialog; },
       [this](XDialog* d) { click(static_cast<XPreferencesDialog*>(d)->mButtons[1]); }},
      {"gameplay, mt_OK", [] { return new XPreferencesDialog; },
       [this](XDialog* d) { click(static_cast<XPreferencesDialog*>(d)->mButtons[0]); }},
  };
  using P = enVelkorProfile;
  enTimer::m_lastFrameDelta = 0.2f;
  for (const Stored& v : stored) {
    SCOPED_TRACE(v.name);
    P::WriteInt("Graphix", "AutoDetectSettings", 0);
    P::WriteFloat("Graphix", "Gamma", v.gamma);
    P::WriteFloat("Sound", "MusicVolume", v.music);
    P::WriteFloat("Sound", "FXVolume", v.effects);
    P::WriteFloat("Sound", "GUIVolume", v.gui);
    P::WriteInt("Sound", "Field", static_cast<unsigned>(v.field));
    P::WriteFloat("Graphix", "PSCap", v.psCap);
    P::WriteInt("Graphix", "ShadowsLevel", static_cast<unsigned>(v.shadows));
    P::WriteInt("Graphix", "RefreshRate", static_cast<unsigned>(v.refresh));
    P::WriteInt("Graphix", "vSync", static_cast<unsigned>(v.vSync));
    P::WriteInt("Graphix", "WaterShading", static_cast<unsigned>(v.water));
    P::WriteInt("Graphix", "TexturesResolution", static_cast<unsigned>(v.textures));
    P::WriteInt("Graphix", "HitPointsByNumbers", static_cast<unsigned>(v.hitPoints));
    // As in a game played before: the settings read and written back whole
    // at the start, and the gameplay page confirmed once (its OK writes each
    // switch it shows, the first time into a store that had none).
    mEngine->ReadInitializationParameters();
    mEngine->saveSettings();
    {
      XPtr<XPreferencesDialog> once(new XPreferencesDialog);
      steps({[this, &once] { click(once->mButtons[0]); }});
      once->DoModal(false);
      if (once->mValid) once->Invalidate();
    }
    const std::string before = testenv::readFile(storeFile());
    const enEngineParams params = mEngine->mParams;
    for (const Page& page : pages) {
      SCOPED_TRACE(page.name);
      XPtr<XDialog> dialog(page.make());
      XDialog* d = dialog.get();
      const auto draw = [d] { d->onDraw(); };
      steps({draw, draw, draw, [&page, d] { page.leave(d); }});
      dialog->DoModal(false);
      if (dialog->mValid) dialog->Invalidate();
      EXPECT_EQ(testenv::readFile(storeFile()), before);
      EXPECT_EQ(std::memcmp(&mEngine->mParams, &params, sizeof params), 0)
          << "the engine's record changed";
    }
  }
}

class Preferences : public Settings {
 protected:
  // Runs the dialog; the step unticks every box and presses the button.
  void run(bool ok) {
    XPtr<XPreferencesDialog> dialog(new XPreferencesDialog);
    XPreferencesDialog* d = dialog.get();
    steps({[this, d, ok] {
      for (XCheckBox* b : d->mBoxes) b->mChecked = 0;
      click(d->mButtons[ok ? 0 : 1]);
    }});
    dialog->DoModal(false);
    dialog->Invalidate();
  }
  static constexpr const char* kDialogKeys[] = {
      "SureDisclose",      "EnemyAction",     "YourAction",   "ShowPhase",
      "ShowSpentNonthing", "FireRedirection", "ShowTextTips", "PurchasePlane"};
};

TEST_F(Preferences, OkOutsideAGameWritesTheTenSwitches) {
  mEngine->mParams.DrawFireArrows = mEngine->mParams.DrawHitpoints = 1;
  run(true);
  using P = enVelkorProfile;
  EXPECT_EQ(P::GetInt("Graphix", "DrawFireArrows", -1), 0);
  EXPECT_EQ(P::GetInt("Graphix", "DrawHitpoints", -1), 0);
  for (const char* k : kDialogKeys) EXPECT_EQ(dialogtest::dialogSetting(k), 0) << k;
  EXPECT_EQ(mEngine->mParams.DrawFireArrows, 1) << "the engine's own switches stay";
  EXPECT_EQ(mEngine->mParams.DrawHitpoints, 1);
}

TEST_F(Preferences, CancelWritesNothing) {
  run(false);
  EXPECT_EQ(enVelkorProfile::GetInt("Graphix", "DrawFireArrows", -1), -1);
  for (const char* k : kDialogKeys) EXPECT_EQ(dialogtest::dialogSetting(k), -1) << k;
}

TEST_F(Preferences, InAGameTheTextTipsSwitchFollowsAtOnce) {
  gameOf(GT_SCENARIO, GPH_COMBAT);
  XGameMain::settings[3] = 1;
  run(true);
  EXPECT_EQ(XGameMain::settings[3], 0);
  EXPECT_EQ(mEngine->mParams.DrawFireArrows, 0) << "in a game the engine follows";
  XGameMain::settings[3] = 1;
}

}  // namespace
