#pragma once
// Where the stand-in's transactions come from: a source pulled one
// transaction at a time, and how its times are moved onto the engine's clock.
#include <optional>
#include <vector>

#include "source_transaction.h"
#include "traffic_generator.h"

namespace velmora::sim {

// Where a source's transactions go in time.
enum class SourceTiming {
    // Each transaction's times move so that it starts (sendStart) when it is
    // sent: the generator, whose times are its own.
    EachStartsNow,
    // All times move by one amount, so that the first transaction starts when
    // it is sent and the gaps between transactions stay: the replays.
    FirstStartsNow,
};

// A source of transactions, pulled from the source thread.
class TransactionSource {
public:
    virtual ~TransactionSource() = default;
    // The next transaction, or nothing at the end.
    virtual std::optional<SourceTransaction> Next() = 0;
    virtual SourceTiming Timing() const = 0;
    // Transactions a second; 0: as fast as the channels take them.
    virtual double Rate() const = 0;
};

// Transactions given as a list, times moved together.
class ReplaySource : public TransactionSource {
public:
    ReplaySource(std::vector<SourceTransaction> transactions, double rate)
        : transactions_(std::move(transactions)), rate_(rate) {}
    std::optional<SourceTransaction> Next() override;
    SourceTiming Timing() const override { return SourceTiming::FirstStartsNow; }
    double Rate() const override { return rate_; }

private:
    std::vector<SourceTransaction> transactions_;
    size_t next_ = 0;
    double rate_;
};

// The generator's transactions, each starting when it is sent.
class GeneratorSource : public TransactionSource {
public:
    explicit GeneratorSource(const GeneratorSettings& settings) : generator_(settings), rate_(settings.Rate) {}
    std::optional<SourceTransaction> Next() override { return generator_.Next(); }
    SourceTiming Timing() const override { return SourceTiming::EachStartsNow; }
    double Rate() const override { return rate_; }

private:
    TrafficGenerator generator_;
    double rate_;
};

}  // namespace velmora::sim
