#pragma once
// The shared progress record: the coin balance and four fields saved with it.
//
// One record exists per process, created on first use and never destroyed. Every access
// through Instance() after the first loads the store again, so a caller starts from the
// values in the store, including coins that gameplay wrote there directly.
//
// The properties Level, Coins, RateUs, isRate and Score are the methods Level() / SetLevel(),
// Coins() / SetCoins(), RateUs() / SetRateUs(), isRate() / SetIsRate(), Score() / SetScore().
// A setter stores the field and then saves all five fields, flushing the store.
// The record uses whichever store is current at the time (Services::prefs()).

#include <cstdint>

namespace sb {

class Preferences {
 public:
  static Preferences& Instance();

  void Load();   // reads "israte", "level", "COINS", "rateUs", "score"
  void Save();   // writes them in that order, then flushes the store
  void Reset();  // deletes every key in the store, flushes, loads the defaults

  std::int32_t Level() const { return _level; }
  void SetLevel(std::int32_t value);
  std::int32_t Coins() const { return _coins; }
  void SetCoins(std::int32_t value);
  std::int32_t RateUs() const { return _rateUs; }
  void SetRateUs(std::int32_t value);
  std::int32_t isRate() const { return _isRate; }
  void SetIsRate(std::int32_t value);
  std::int32_t Score() const { return _score; }
  void SetScore(std::int32_t value);

  // Tests swap the store per test; this drops the record so the next Instance() makes a new
  // one. Never called by the game.
  static void ResetInstanceForTests();

 private:
  Preferences();

  static Preferences* _instance;

  std::int32_t _level = 0;
  std::int32_t _coins = 0;
  std::int32_t _rateUs = 0;
  std::int32_t _isRate = 0;
  std::int32_t _score = 0;
};

}  // namespace sb
