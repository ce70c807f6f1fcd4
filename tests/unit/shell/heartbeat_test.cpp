// The watchdog's decisions on an injected clock: closing notices, silence,
// suspends, and shutdowns called off because the books could not be locked.
#include <gtest/gtest.h>

#include <vector>

#include "shell/heartbeat.h"
#include "shell/pipeline_hooks.h"

namespace quilby {
namespace {

struct FakeWorld {
  double clock = 1000;
  std::vector<int> exits;
  std::vector<double> sleeps;
  int lock_calls = 0;
  std::vector<bool> lock_results;  // consumed in order; true when exhausted

  HeartbeatSettings settings() {
    HeartbeatSettings s;
    s.now = [this] { return clock; };
    s.sleep = [this](double seconds) {
      sleeps.push_back(seconds);
      clock += seconds;
    };
    s.exit_process = [this](int code) { exits.push_back(code); };
    return s;
  }
  void install_lock() {
    pipeline_hooks().lock_all = [this] {
      bool ok = lock_calls < static_cast<int>(lock_results.size()) ? lock_results[lock_calls] : true;
      ++lock_calls;
      return LockOutcome{ok, ""};
    };
  }
  // Runs watchdog passes of one second each for the given number of seconds.
  void run(Heartbeat& hb, double& previous, int seconds) {
    for (int i = 0; i < seconds && exits.empty(); ++i) {
      clock += 1;
      hb.watchdog_pass(previous);
    }
  }
};

class HeartbeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = pipeline_hooks();
    world.install_lock();
  }
  void TearDown() override { pipeline_hooks() = saved; }
  PipelineHooks saved;
  FakeWorld world;
};

TEST_F(HeartbeatTest, AClosingNoticeFollowedByAPingDoesNotShutDown) {
  Heartbeat hb(world.settings());
  double previous = world.clock;
  hb.closing();
  world.run(hb, previous, 2);
  hb.ping();
  world.run(hb, previous, 10);
  EXPECT_TRUE(world.exits.empty());
}

TEST_F(HeartbeatTest, AClosingNoticeAloneShutsDownAfterMoreThanThreeSeconds) {
  Heartbeat hb(world.settings());
  double previous = world.clock;
  world.run(hb, previous, 4);  // silence must pass the grace as well
  hb.closing();
  double noticed = world.clock;
  world.run(hb, previous, 10);
  ASSERT_EQ(world.exits, std::vector<int>{0});
  EXPECT_GT(world.clock - noticed, 3);
  EXPECT_LE(world.clock - noticed, 4);
  EXPECT_EQ(world.lock_calls, 1);
}

TEST_F(HeartbeatTest, NinetySecondsOfSilenceShutDown) {
  Heartbeat hb(world.settings());
  double start = world.clock, previous = world.clock;
  world.run(hb, previous, 200);
  ASSERT_EQ(world.exits, std::vector<int>{0});
  EXPECT_EQ(world.clock - start, 91);
}

TEST_F(HeartbeatTest, ASuspendGivesTheBrowserAFreshGrace) {
  Heartbeat hb(world.settings());
  double previous = world.clock;
  world.run(hb, previous, 60);
  world.clock += 3600;  // asleep for an hour
  hb.watchdog_pass(previous);
  EXPECT_TRUE(world.exits.empty());
  double woke = world.clock;
  world.run(hb, previous, 200);
  ASSERT_EQ(world.exits, std::vector<int>{0});
  EXPECT_EQ(world.clock - woke, 91);
}

TEST_F(HeartbeatTest, AShutdownWhoseLockFailsTwiceIsCalledOffAndTriedAgainLater) {
  world.lock_results = {false, false};
  Heartbeat hb(world.settings());
  double previous = world.clock;
  world.run(hb, previous, 91);
  // Called off: tried twice a second apart, then the back-off.
  EXPECT_TRUE(world.exits.empty());
  EXPECT_EQ(world.lock_calls, 2);
  EXPECT_EQ(world.sleeps, (std::vector<double>{1, 30}));
  EXPECT_FALSE(hb.shutting_down());
  // The back-off inside the pass is not taken for a suspend: the next pass,
  // still silent, tries again and this time the books lock.
  world.run(hb, previous, 1);
  EXPECT_EQ(world.exits, std::vector<int>{0});
  EXPECT_EQ(world.lock_calls, 3);
}

TEST_F(HeartbeatTest, AnUnexpectedLockErrorCancelsTheExit) {
  pipeline_hooks().lock_all = []() -> LockOutcome { throw std::runtime_error("disk on fire"); };
  Heartbeat hb(world.settings());
  hb.do_shutdown("quit button");
  EXPECT_TRUE(world.exits.empty());
  EXPECT_EQ(world.sleeps, std::vector<double>{30});
}

}  // namespace
}  // namespace quilby
