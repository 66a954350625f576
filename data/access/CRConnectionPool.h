#pragma once
// Connection pooling: one pool per distinct key, a ring of idle connections with stamps, and a
// validator thread that checks and trims every pool in the background.
//
// Locks: the manager's acquire lock covers making and removing a pool only; takers of one pool
// queue on that pool's acquire lock while it is full, and connecting, validity checks and freeing
// connections run under no lock, so that takers of one pool connect at the same time and a full
// pool holds up no other pool. The taker's error handler reaches NewConnection through the taking
// thread (TCRConnectionPool::TakerErrorHandler), and a pool stays in the manager's list while a
// taker that found it is on its way.
//
// Reusing a pooled connection takes no lock: takers find the key's pool in an immutable copy of the
// manager's list (published under the acquire lock when a pool comes or goes) and show the list
// they read and the pool they found in a hazard record (one cache line, claimed per take, the
// thread's last one first); the validator removes a pool only after flagging it and finding no
// record that shows it, and frees a list or a pool once no record shows it. The idle connections
// lie in a bounded ring with a sequence number per cell (TCRIdleRing, first in, first out; a take
// waits for a put that claimed the head before it, so idle connections are never passed over). The
// pool counts its connections (handed out, idle, and places reserved for new ones): the count
// changes only when a connection is made or freed, the ring alone when one is reused; the return
// stamps are the ring's put numbers. A taker that finds neither an idle connection nor a free place
// queues on the acquire lock and waits on the free-slot event, which a give-back sets only while
// takers are queued, and new takers queue behind a waiting one. Records are never freed and have no
// thread-exit hook: under Wine both a thread-local object with a destructor and a fiber-local
// slot's callback corrupted the heap when threads ended.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "data/access/CRAccess.h"
#include "platform/core/Persistent.h"
#include "platform/core/Threads.h"

// The clock and the two 30-second times of the pool, so that tests never wait.
using TPoolTickSource = uint32_t (*)();
void SetPoolTickSource(TPoolTickSource source); // nullptr: GetTickCount
uint32_t PoolTickCount();
struct TPoolTimes {
    uint32_t TakeWait = 30000;         // how long a taker waits for a free slot
    uint32_t ValidateInterval = 30000; // from one validation cycle to the next
};
TPoolTimes& PoolTimes();
// How a queued taker waits on the free-slot event, given the time it has left: a test sees that
// time and answers for the event without waiting it out.
using TPoolWaitSource = TWaitResult (*)(TEvent& freeSlot, uint32_t timeout);
void SetPoolWaitSource(TPoolWaitSource source); // nullptr: the event's own WaitFor

class TCRConnectionPoolManager;
struct TPoolHazard;

// The pool key; a pool keeps its own copy.
class TCRConnectionParameters : public TPersistent {
public:
    VZ_CLASS(TCRConnectionParameters, TPersistent)
    TCRConnectionParameters() = default;

    // "Username=%s\rServer=%s\r".
    virtual AnsiString LoginText() const;
    // "MinPoolSize=%d\rMaxPoolSize=%d\rConnectionLifeTime=%d\rValidate=True\r" (or False).
    virtual AnsiString PoolText() const;
    virtual bool SameAs(const TCRConnectionParameters* other) const;
    // A numbered provider value; the base knows none.
    virtual void SetSpecific(int prop, const Variant& value);
    AnsiString AsText() const { return LoginText() + PoolText(); }

    int MinPoolSize = 0;
    int MaxPoolSize = 100;
    AnsiString Username;
    AnsiString Server;
    AnsiString Password;
    int ConnectionLifeTime = 0; // milliseconds; 0 unlimited
    bool Validate = false;
    TCRIOHandler* IOHandler = nullptr;
    TErrorProc ErrorHandler;

protected:
    void AssignTo(TPersistent* dest) override;
};

class TCRConnectionPool : public TObject, public TCRConnectionPoolLink {
public:
    VZ_CLASS(TCRConnectionPool, TObject)
    TCRConnectionPool(TCRConnectionPoolManager* manager, const TCRConnectionParameters& parameters);

    virtual void ValidatePass() {}
    virtual void DropIdle() {}
    virtual void ExpireAll() {}
    virtual int ConnectionCount();
    virtual void PutBack(TCRConnection* connection) = 0;
    virtual TCRConnection* TakeConnection() = 0;
    virtual void RequireCheck() {}

    // A connection's ReturnToPool arrives here.
    void PutConnection(TCRConnection* connection) override;

    const TCRConnectionParameters& Parameters() const { return *parameters_; }
    TCRConnectionPoolManager* Manager() const { return manager_; }
    // The error handler of the key this thread is taking a connection for (empty outside a take):
    // connections made for a taker report their errors to that taker's handler, never to the
    // handler of whichever component made the pool (it may be gone). Kept per thread, since
    // takers of one pool connect at the same time.
    static const TErrorProc& TakerErrorHandler();

protected:
    void Notify(const char* text);

    std::unique_ptr<TCRConnectionParameters> parameters_;
    TCRConnectionPoolManager* manager_;
    int takenConnectionsCount_ = 0;

private:
    friend class TCRConnectionPoolManager;
    // Set by the validator, under the manager's acquire lock, while it decides whether to remove
    // this pool from the list; a taker that finds it set searches again under that lock.
    alignas(64) std::atomic<bool> retired_{false};
};

// The idle connections of a pool in the order they came back: a bounded ring that takers and
// givers share without a lock. Each cell has a sequence number that says whether it is full for
// the lap that reaches it; a put claims the tail position, a take the head position, each with one
// compare-and-swap, and the cell's sequence hands the cell over.
class TCRIdleRing {
public:
    // At least minCapacity cells (a power of two).
    explicit TCRIdleRing(int minCapacity);
    TCRIdleRing(const TCRIdleRing&) = delete;
    TCRIdleRing& operator=(const TCRIdleRing&) = delete;

    // Stores at the tail with the given stamp, or with the put's own number (the count of puts
    // before it, plus 1) when keepStamp is nullptr. The caller makes sure a cell is free: a full
    // cell at the tail is one whose take is under way, and the put waits for it.
    void Put(TCRConnection* connection, const uint32_t* keepStamp);
    // The head and its stamp; false when the ring is empty. A put that has claimed the head and
    // not yet stored is waited for.
    bool Take(TCRConnection** connection, uint32_t* stamp);
    // Puts and takes so far; their difference is the idle count (exact while nobody is busy).
    uintptr_t Puts() const { return tail_.load(std::memory_order_acquire); }
    uintptr_t Takes() const { return head_.load(std::memory_order_acquire); }
    int Count() const;

private:
    struct alignas(64) TCell {
        std::atomic<uintptr_t> Sequence{0};
        TCRConnection* Connection = nullptr;
        uint32_t Stamp = 0;
    };
    std::unique_ptr<TCell[]> cells_;
    uintptr_t mask_;
    alignas(64) std::atomic<uintptr_t> tail_{0};
    alignas(64) std::atomic<uintptr_t> head_{0};
};

class TCRLocalConnectionPool : public TCRConnectionPool {
public:
    VZ_CLASS(TCRLocalConnectionPool, TCRConnectionPool)
    TCRLocalConnectionPool(TCRConnectionPoolManager* manager, const TCRConnectionParameters& parameters);
    // Drops the idle connections.
    ~TCRLocalConnectionPool() override;

    void ValidatePass() override;
    void DropIdle() override;
    void ExpireAll() override;
    int ConnectionCount() override;
    void PutBack(TCRConnection* connection) override;
    // Raises "Maximum connections reached in pool" when no slot frees in time.
    TCRConnection* TakeConnection() override;
    void RequireCheck() override;

protected:
    // A new connected internal connection for the key.
    virtual TCRConnection* NewConnection() = 0;

private:
    // Takes the head of the ring; nullptr when the ring is empty.
    TCRConnection* TakeIdle(uint32_t* ringStamp);
    // Stores a connection at the tail with the given stamp.
    void StoreIdle(TCRConnection* connection, uint32_t ringStamp);
    // Frees a connection (errors swallowed) and its place.
    void Destroy(TCRConnection* connection);
    // Counts one more connection; false when the pool has all it may have. A taker that waits
    // does not wake itself when it gives back the place it failed to get.
    bool ReserveSlot(bool waiting);
    // Gives a place back and wakes the queued taker, if any.
    void ReleaseSlot();
    void WakeQueued();
    // The head of the ring, or else a place for a new connection (connection nullptr); false when
    // neither is to be had.
    bool TakeIdleOrReserve(TCRConnection** connection, bool waiting);
    // The same for a taker that found neither or found others queued: queues on the acquire lock
    // and waits there for a give-back; raises "Maximum connections reached in pool" on time-out.
    void TakeQueued(TCRConnection** connection);
    // The validity check; stamps the connection with the check version.
    bool Check(TCRConnection* connection);
    bool WithinLifeTime(TCRConnection* connection) const;

    // Read by every take and give-back, changed rarely.
    const int maxPoolSize_;
    std::atomic<int> checkVersion_{0};
    std::atomic<int> expireVersion_{0};
    TCRIdleRing ring_;
    // The connections of the pool: handed out, idle, and places reserved for new ones. It changes
    // only when a connection is made or freed, so reusing an idle one touches the ring alone: a
    // connection in the ring or in a taker's hands counts once either way, and no more than the
    // maximum exist, so the ring always has a cell for a give-back.
    alignas(64) std::atomic<int> connections_{0};
    // Takers queued on the acquire lock (or on their way to it): while any are, new takers queue
    // too, and a give-back wakes the one at the front.
    alignas(64) std::atomic<int> queuedTakers_{0};
    TEvent freeSlot_{true, true};
    std::mutex acquireLock_;
    // Keeps two validation passes over one pool apart (the history and the surplus).
    std::mutex passLock_;
    uint32_t history_[8] = {};
    int surplus_ = 0;
};

class TValidateThread : public TThread {
public:
    VZ_CLASS(TValidateThread, TThread)
    explicit TValidateThread(TCRConnectionPoolManager* manager);
    // Waits for the end of the run: Execute uses this object's members.
    ~TValidateThread() override;
    void Stop();

protected:
    void Execute() override;

private:
    TCRConnectionPoolManager* manager_;
    TEvent stopEvent_{true, false};
};

class TCRConnectionPoolManager : public TObject {
public:
    VZ_CLASS(TCRConnectionPoolManager, TObject)
    // Starts the validator.
    TCRConnectionPoolManager();
    // Stops the validator, then frees every pool.
    ~TCRConnectionPoolManager() override;

    virtual std::unique_ptr<TCRConnectionPool> CreatePool(const TCRConnectionParameters& parameters) = 0;
    // From the pool of an equal key, made on first request. A pool that exists is found in the
    // published list without a lock; the manager's acquire lock covers making a pool only. Takers
    // of one pool queue on that pool's own lock while it is full, and no lock is held while a
    // connection connects or is checked.
    virtual TCRConnection* AcquireConnection(const TCRConnectionParameters& parameters);
    virtual TCRConnection* ConnectionForReturn(TCRConnection* connection) { return connection; }

    // One validation cycle over the pools, last first; a pool left without connections goes.
    void ValidateCycle(const TThread* thread);
    int PoolCount();

    // The SQL monitor's pool notification (set by the provider).
    std::function<void(TCRConnectionPool* pool, const AnsiString& text)> PoolNotify;

    // Class-level PooledConnection of a manager class: a connection for the key from that class's
    // process-wide manager. Provider units register their class's entry when they start; a class
    // without one (nor an ancestor with one) fails the assertion "Must be overriden".
    using TPoolNotify = std::function<void(TCRConnectionPool*, const AnsiString&)>;
    using TPooledConnectionProc = TCRConnection* (*)(const TCRConnectionParameters& parameters,
                                                     const TPoolNotify& poolNotify);
    static TCRConnection* PooledConnection(TClass managerClass, const TCRConnectionParameters& parameters,
                                           const TPoolNotify& poolNotify = nullptr);
    static void RegisterPooledConnection(TClass managerClass, TPooledConnectionProc proc);
    static void UnRegisterPooledConnection(TClass managerClass);

private:
    struct TPoolList;
    // The published list's pool for an equal key, shown in the taker's hazard record; nullptr
    // when there is none or it is being removed.
    TCRConnectionPool* FindPublished(const TCRConnectionParameters& parameters, TPoolHazard* hazard);
    // Publishes a copy of pools_ (under the acquire lock) and frees the lists nobody reads.
    void Publish();
    void FreeUnreadLists();

    std::vector<std::unique_ptr<TCRConnectionPool>> pools_;
    // An immutable copy of the pools, swapped under the acquire lock whenever a pool comes or
    // goes: takers search it without a lock.
    std::atomic<const TPoolList*> published_{nullptr};
    std::vector<const TPoolList*> unpublished_;
    std::recursive_mutex listLock_;
    std::recursive_mutex acquireLock_;
    std::unique_ptr<TValidateThread> validator_;
};
