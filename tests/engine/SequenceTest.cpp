/*
 * Checks how a sequence lays tweens, gaps and callbacks on one timeline and plays them back. A
 * fixture owns the manager, four floats that the tweens move and a log that the callbacks write
 * to. The tests build a timeline, advance it by hand with Tick and compare the floats and the log
 * with values worked out from the elapsed time. No real clock is involved, so the results depend
 * only on the steps passed in. A sequence must be filled before its first tick, because later
 * additions are refused.
 */
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"

namespace {

class SequenceTest : public ::testing::Test {
protected:
    // A linear tween of values[index] to `to` over `seconds`.
    pg::Tween Move(int index, float to, double seconds) {
        // The index is captured by value because both lambdas run during later ticks, long after
        // this call has returned.
        return tweens.To<float>([this, index] { return values[index]; }, [this, index](float v) { values[index] = v; },
                                to, pg::TweenOptions(seconds).Ease(pg::Ease::Linear));
    }
    std::function<void()> Note(std::string text) {
        return [this, text] { log.push_back(text); };
    }

    pg::TweenManager tweens;
    float values[4] = {0, 0, 0, 0};
    std::vector<std::string> log;
};

TEST_F(SequenceTest, AppendJoinInsertAndIntervalsLayOutOneTimeline) {
    pg::Sequence s = tweens.CreateSequence();
    s.Append(Move(0, 1, 1))      // 0 .. 1
        .Join(Move(1, 1, 0.5))   // 0 .. 0.5, with the previous one
        .AppendInterval(0.5)     // 1 .. 1.5 empty
        .Append(Move(2, 1, 1))   // 1.5 .. 2.5
        .Insert(0.25, Move(3, 1, 0.25)); // 0.25 .. 0.5
    // The inserted tween ends at 0.5, inside the timeline, so it adds no length: 1 + 0.5 + 1 =
    // 2.5.
    EXPECT_DOUBLE_EQ(s.TotalDuration(), 2.5);
    EXPECT_EQ(tweens.ActiveCount(), 1u); // the children are moved by the sequence

    // Child 1 is at 0.375 / 0.5 = 0.75 and child 3 at (0.375 - 0.25) / 0.25 = 0.5, while child 2
    // waits for 1.5.
    tweens.Tick(0.375);
    EXPECT_FLOAT_EQ(values[0], 0.375f);
    EXPECT_FLOAT_EQ(values[1], 0.75f);
    EXPECT_FLOAT_EQ(values[3], 0.5f);
    EXPECT_EQ(values[2], 0);
    tweens.Tick(1.375); // 1.75
    EXPECT_FLOAT_EQ(values[0], 1);
    EXPECT_FLOAT_EQ(values[1], 1);
    EXPECT_FLOAT_EQ(values[2], 0.25f);
    tweens.Tick(1);
    EXPECT_FLOAT_EQ(values[2], 1);
    EXPECT_FALSE(s.Active());
}

TEST_F(SequenceTest, ChainedTweensStartFromWhereThePreviousOneLeftTheProperty) {
    // The second tween reads its start value when its turn comes, so it runs from 4 to 8 and is at
    // 6 halfway. A start read at creation would be 0 and give 4.
    tweens.CreateSequence().Append(Move(0, 4, 1)).Append(Move(0, 8, 1));
    tweens.Tick(1.5);
    EXPECT_FLOAT_EQ(values[0], 6);
}

TEST_F(SequenceTest, CallbacksRunInTimeOrderWhenPassedEvenInOneBigStep) {
    pg::Sequence s = tweens.CreateSequence();
    s.AppendCallback(Note("start")) // the timeline is still empty: at 0
        .InsertCallback(0.5, Note("at 0.5")) // the timeline is now 0.5 s long
        .Append(Move(0, 1, 1))               // 0.5 .. 1.5
        .AppendCallback(Note("end"))
        .InsertCallback(0, Note("also at 0"));
    s.OnComplete(Note("complete"));
    // Any step off zero passes the callbacks at time 0. Those sharing a time run in the order they
    // were added.
    tweens.Tick(0.001);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "also at 0"}));
    tweens.Tick(5);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "also at 0", "at 0.5", "end", "complete"}));
}

TEST_F(SequenceTest, CompleteRunsTheRemainingCallbacksKillRunsNone) {
    struct Case {
        const char* Name;
        void (*End)(pg::Sequence&);
        std::vector<std::string> Log;
        float Value;
    };
    // At 0.25 s only "early" has passed. Completing runs "late" (0.75), then the child's own
    // callback (1.0), then the sequence's. Skipping callbacks still moves the value to 1, whereas
    // a kill leaves it at 0.25.
    const Case cases[] = {
        {"complete", [](pg::Sequence& s) { s.Complete(); }, {"early", "late", "child done", "done"}, 1.0f},
        {"complete without callbacks", [](pg::Sequence& s) { s.Complete(pg::Callbacks::Skip); }, {"early"}, 1.0f},
        {"kill", [](pg::Sequence& s) { s.Kill(); }, {"early"}, 0.25f},
    };
    for (const Case& c : cases) {
        log.clear();
        // The child reads its start value from here, so a 1 left by the previous case would spoil
        // the expected 0.25.
        values[0] = 0;
        pg::Tween child = Move(0, 1, 1);
        child.OnComplete(Note("child done"));
        pg::Sequence s = tweens.CreateSequence(pg::TweenOptions().OnComplete(Note("done")));
        s.Append(child).InsertCallback(0.1, Note("early")).InsertCallback(0.75, Note("late"));
        tweens.Tick(0.25);
        c.End(s);
        // Time goes on after the end to show that nothing more runs or moves.
        tweens.Tick(2);
        EXPECT_EQ(log, c.Log) << c.Name;
        EXPECT_FLOAT_EQ(values[0], c.Value) << c.Name;
    }
}

TEST_F(SequenceTest, RestartLoopsRewindChildrenAndReplayCallbacks) {
    pg::Sequence s = tweens.CreateSequence(pg::TweenOptions().Loops(2));
    s.Append(Move(0, 1, 1)).AppendCallback(Note("end")).InsertCallback(0, Note("begin"));
    values[0] = 0;
    tweens.Tick(1.25); // into the second loop: rewound to the start value, then a quarter on
    EXPECT_FLOAT_EQ(values[0], 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end", "begin"}));
    tweens.Tick(1);
    EXPECT_FLOAT_EQ(values[0], 1);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
    pg::Sequence s = tweens.CreateSequence(pg::TweenOptions().Loops(2, pg::LoopType::Yoyo));
    s.Append(Move(0, 1, 1)).Append(Move(1, 1, 1)).InsertCallback(1.5, Note("mid second"));
    // The timeline is 2 s long, so 2.25 s is position 1.75 on the way back. The callback at 1.5
    // has been passed only once so far.
    tweens.Tick(2.25); // back 0.25 s from the end
    EXPECT_FLOAT_EQ(values[1], 0.75f);
    EXPECT_FLOAT_EQ(values[0], 1);
    tweens.Tick(1.0); // 3.25: through the callback again, into the first child
    EXPECT_FLOAT_EQ(values[1], 0);
    EXPECT_FLOAT_EQ(values[0], 0.75f);
    EXPECT_EQ(log, (std::vector<std::string>{"mid second", "mid second"}));
    tweens.Tick(1);
    EXPECT_FLOAT_EQ(values[0], 0);
    EXPECT_FALSE(s.Active());
}

TEST_F(SequenceTest, FramesDoNotDriftAcrossAppendedTweens) {
    // Three tweens of 1/3 s each at 60 frames per second: each callback lands on frames 20, 40
    // and 60, not a frame late from accumulated rounding.
    std::vector<int> frames;
    int frame = 0;
    pg::Sequence s = tweens.CreateSequence();
    for (int i = 0; i < 3; ++i)
        s.Append(Move(i, 1, 1.0 / 3)).AppendCallback([&] { frames.push_back(frame); });
    // The frame limit keeps a sequence that never ends from hanging the test.
    while (s.Active() && frame < 100) {
        ++frame;
        tweens.Tick(1.0 / 60);
    }
    EXPECT_EQ(frames, (std::vector<int>{20, 40, 60}));
    EXPECT_EQ(frame, 60);
}

TEST_F(SequenceTest, NestedSequencesAndDelays) {
    pg::Sequence inner = tweens.CreateSequence(pg::TweenOptions().Delay(0.5));
    inner.Append(Move(1, 1, 1)).AppendCallback(Note("inner end"));
    pg::Sequence outer = tweens.CreateSequence();
    outer.Append(Move(0, 1, 1)).Append(inner);
    // The inner delay counts towards its length: 1 + (0.5 + 1) = 2.5. At 2.0 the inner sequence is
    // 1 s in, half a second of it past the delay.
    EXPECT_DOUBLE_EQ(outer.TotalDuration(), 2.5);
    tweens.Tick(2.0);
    EXPECT_FLOAT_EQ(values[1], 0.5f);
    tweens.Tick(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"inner end"}));
}

TEST_F(SequenceTest, ChangesAfterTheStartAndEndlessChildrenAreRefused) {
    pg::LogCapture capture;
    pg::Sequence s = tweens.CreateSequence();
    pg::Tween endless = tweens.FromTo<float>([](float) {}, 0.0f, 1.0f, pg::TweenOptions(1).Loops(-1));
    s.Append(endless);
    EXPECT_TRUE(capture.Contains("endless"));
    EXPECT_TRUE(endless.Active()); // still running on its own
    s.Append(Move(0, 1, 1));
    tweens.Tick(0.1);
    // A refused append leaves the timeline as it was, so the duration stays at 1.
    s.Append(Move(1, 1, 1));
    EXPECT_TRUE(capture.Contains("already playing"));
    EXPECT_DOUBLE_EQ(s.TotalDuration(), 1);
}

} // namespace
