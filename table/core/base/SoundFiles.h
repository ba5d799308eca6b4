// The table's fixed sound files, spelt as the table opens them.
#pragma once

// Each constant is a string literal with static storage, so the pointers stay valid for the whole
// run and can be kept in the list below.
inline constexpr const char* SND_BUTTON = "sound//pk_button.wav";
inline constexpr const char* SND_BUTTON2 = "sound//pk_button2.wav";
inline constexpr const char* SND_BGMNORMAL = "sound//pk_bgmnormal.wav";
inline constexpr const char* SND_EMOTION = "sound//pk_emotion.wav";
inline constexpr const char* SND_DEAL = "sound//pk_deal.wav";
inline constexpr const char* SND_SHUFFLE = "sound//pk_shuffle.wav";
inline constexpr const char* SND_FACE = "sound//pk_face.wav";
inline constexpr const char* SND_SBJ = "sound//bj_sbj.wav";
inline constexpr const char* SND_BBJ = "sound//bj_bbj.wav";
inline constexpr const char* SND_777 = "sound//bj_777.wav";
inline constexpr const char* SND_PASS5 = "sound//bj_pass5.wav";
// Spelt with a single backslash, like SND_TEST and SND_NOSOUND below, while every other name here
// uses two forward slashes.
inline constexpr const char* SND_COUNTDOWN = "sound\\pk_countdown.wav";
inline constexpr const char* SND_JP = "sound//bj_jp.wav";
inline constexpr const char* SND_JPROLL = "sound//pkjp_roll.wav";
inline constexpr const char* SND_WIN = "sound//bj_win.wav";
inline constexpr const char* SND_LOSE = "sound//bj_lose.wav";
inline constexpr const char* SND_DRAW = "sound//bj_draw.wav";
inline constexpr const char* SND_MONEY = "sound//bj_money.wav";
// Played at start-up by the plain player: the test sound, and the warning when it failed.
inline constexpr const char* SND_TEST = "sound\\pk_button.wav";
inline constexpr const char* SND_NOSOUND = "sound\\m04.wav";

// Holds all twenty names in declaration order, with the start-up pair last. SND_BUTTON and
// SND_TEST both name pk_button.wav but with different separators, so the list carries both
// strings.
inline constexpr const char* kTableSoundFiles[] = {
    SND_BUTTON, SND_BUTTON2, SND_BGMNORMAL, SND_EMOTION, SND_DEAL,      SND_SHUFFLE, SND_FACE,
    SND_SBJ,    SND_BBJ,     SND_777,       SND_PASS5,   SND_COUNTDOWN, SND_JP,      SND_JPROLL,
    SND_WIN,    SND_LOSE,    SND_DRAW,      SND_MONEY,   SND_TEST,      SND_NOSOUND,
};
