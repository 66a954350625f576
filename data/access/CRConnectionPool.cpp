#include "data/access/CRConnectionPool.h"

#include "platform/core/Strings.h"

namespace {
TPoolTickSource tickSource = nullptr;
TPoolWaitSource waitSource = nullptr;

TWaitResult WaitForFreeSlot(TEvent& freeSlot, uint32_t timeout) {
    return waitSource ? waitSource(freeSlot, timeout) : freeSlot.WaitFor(timeout);
}

// The handler of the key the thread's current take is for.
thread_local const TErrorProc* takerErrorHandler = nullptr;

const char* const MaxReached = "Maximum connections reached in pool";

// Equal texts first: a key is mostly compared with a copy of itself, and the case-blind
// comparison makes two upper-case copies, whose allocations every taker would queue on.
bool SameText(const AnsiString& a, const AnsiString& b) {
    return a == b || CompareText(a, b) == 0;
}
} // namespace

void SetPoolTickSource(TPoolTickSource source) {
    tickSource = source;
}

uint32_t PoolTickCount() {
    return tickSource ? tickSource() : GetTickCount();
}

void SetPoolWaitSource(TPoolWaitSource source) {
    waitSource = source;
}

TPoolTimes& PoolTimes() {
    static TPoolTimes times;
    return times;
}

// ---------------------------------------------------------------------------------------------
// Key

AnsiString TCRConnectionParameters::LoginText() const {
    return Format("Username=%s\rServer=%s\r", {Username, Server});
}

AnsiString TCRConnectionParameters::PoolText() const {
    return Format("MinPoolSize=%d\rMaxPoolSize=%d\rConnectionLifeTime=%d\rValidate=",
                  {MinPoolSize, MaxPoolSize, ConnectionLifeTime}) +
           (Validate ? "True" : "False") + "\r";
}

bool TCRConnectionParameters::SameAs(const TCRConnectionParameters* other) const {
    return other && MinPoolSize == other->MinPoolSize && MaxPoolSize == other->MaxPoolSize &&
           ConnectionLifeTime == other->ConnectionLifeTime && Validate == other->Validate &&
           SameText(Username, other->Username) && SameText(Server, other->Server) &&
           Password == other->Password && IOHandler == other->IOHandler;
}

void TCRConnectionParameters::SetSpecific(int prop, const Variant& /*value*/) {
    Assert(false, IntToStr(prop));
}

void TCRConnectionParameters::AssignTo(TPersistent* dest) {
    auto* target = dynamic_cast<TCRConnectionParameters*>(dest);
    if (!target) {
        TPersistent::AssignTo(dest);
        return;
    }
    target->MinPoolSize = MinPoolSize;
    target->MaxPoolSize = MaxPoolSize;
    target->Username = Username;
    target->Server = Server;
    target->Password = Password;
    target->ConnectionLifeTime = ConnectionLifeTime;
    target->Validate = Validate;
    target->IOHandler = IOHandler;
    target->ErrorHandler = ErrorHandler;
}

// ---------------------------------------------------------------------------------------------
// Pool

TCRConnectionPool::TCRConnectionPool(TCRConnectionPoolManager* manager,
                                     const TCRConnectionParameters& parameters)
    : manager_(manager) {
    parameters_ = parameters.ClassType()->Create<TCRConnectionParameters>();
    parameters_->Assign(const_cast<TCRConnectionParameters*>(&parameters));
}

int TCRConnectionPool::ConnectionCount() {
    return takenConnectionsCount_;
}

void TCRConnectionPool::PutConnection(TCRConnection* connection) {
    PutBack(manager_ ? manager_->ConnectionForReturn(connection) : connection);
}

const TErrorProc& TCRConnectionPool::TakerErrorHandler() {
    static const TErrorProc none;
    return takerErrorHandler ? *takerErrorHandler : none;
}

void TCRConnectionPool::Notify(const char* text) {
    if (manager_ && manager_->PoolNotify) manager_->PoolNotify(this, text);
}

// ---------------------------------------------------------------------------------------------
// Idle ring

namespace {
uintptr_t RingCapacity(int minCapacity) {
    uintptr_t capacity = 1;
    while (capacity < static_cast<uintptr_t>(minCapacity))
        capacity <<= 1;
    return capacity;
}
} // namespace

TCRIdleRing::TCRIdleRing(int minCapacity)
    : cells_(std::make_unique<TCell[]>(RingCapacity(minCapacity))), mask_(RingCapacity(minCapacity) - 1) {
    // A cell is free for the put of position p when its sequence is p, full for the take of
    // position p when it is p + 1.
    for (uintptr_t i = 0; i <= mask_; ++i)
        cells_[i].Sequence.store(i, std::memory_order_relaxed);
}

void TCRIdleRing::Put(TCRConnection* connection, const uint32_t* keepStamp) {
    uintptr_t position = tail_.load(std::memory_order_relaxed);
    TCell* cell;
    for (;;) {
        cell = &cells_[position & mask_];
        uintptr_t sequence = cell->Sequence.load(std::memory_order_acquire);
        intptr_t lap = static_cast<intptr_t>(sequence - position);
        if (lap == 0) {
            // Ordered before the give-back's look for queued takers (see ReleaseSlot).
            if (tail_.compare_exchange_weak(position, position + 1)) break;
        } else if (lap < 0) {
            // The take of this cell's previous lap has claimed it and not yet handed it over.
            SwitchToThread();
            position = tail_.load(std::memory_order_relaxed);
        } else {
            position = tail_.load(std::memory_order_relaxed);
        }
    }
    cell->Connection = connection;
    cell->Stamp = keepStamp ? *keepStamp : static_cast<uint32_t>(position + 1);
    cell->Sequence.store(position + 1, std::memory_order_release);
}

bool TCRIdleRing::Take(TCRConnection** connection, uint32_t* stamp) {
    uintptr_t position = head_.load(std::memory_order_relaxed);
    TCell* cell;
    for (;;) {
        cell = &cells_[position & mask_];
        uintptr_t sequence = cell->Sequence.load(std::memory_order_acquire);
        intptr_t lap = static_cast<intptr_t>(sequence - (position + 1));
        if (lap == 0) {
            if (head_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
        } else if (lap < 0) {
            // Empty only when no put has claimed the head; a put under way is waited for, since
            // the puts after it may be done already (the ring is not empty, and its order holds).
            if (tail_.load() == position) return false;
            SwitchToThread();
            position = head_.load(std::memory_order_relaxed);
        } else {
            position = head_.load(std::memory_order_relaxed);
        }
    }
    *connection = cell->Connection;
    if (stamp) *stamp = cell->Stamp;
    cell->Connection = nullptr;
    cell->Sequence.store(position + mask_ + 1, std::memory_order_release);
    return true;
}

int TCRIdleRing::Count() const {
    // The head first: a take only claims a position whose put has claimed it before.
    uintptr_t takes = Takes();
    return static_cast<int>(Puts() - takes);
}

// ---------------------------------------------------------------------------------------------
// Local pool

TCRLocalConnectionPool::TCRLocalConnectionPool(TCRConnectionPoolManager* manager,
                                               const TCRConnectionParameters& parameters)
    : TCRConnectionPool(manager, parameters), maxPoolSize_(parameters.MaxPoolSize),
      ring_(std::max(parameters.MaxPoolSize, 1)) {
    Assert(parameters_->MaxPoolSize > 0, "MaxPoolSize must be positive");
    Notify("Connection pool created");
}

TCRLocalConnectionPool::~TCRLocalConnectionPool() {
    DropIdle();
    Notify("Connection pool destroyed");
}

bool TCRLocalConnectionPool::Check(TCRConnection* connection) {
    bool valid;
    try {
        valid = connection->CheckIsValid();
    } catch (...) {
        valid = false;
    }
    connection->PoolVersion = checkVersion_;
    return valid;
}

bool TCRLocalConnectionPool::WithinLifeTime(TCRConnection* connection) const {
    int lifeTime = parameters_->ConnectionLifeTime;
    return lifeTime == 0 ||
           GetTickInterval(connection->ConnectTime(), PoolTickCount()) <= static_cast<uint32_t>(lifeTime);
}

bool TCRLocalConnectionPool::ReserveSlot(bool waiting) {
    if (connections_.fetch_add(1) < maxPoolSize_) return true;
    if (waiting)
        --connections_;
    else
        ReleaseSlot(); // a queued taker may have failed on this overshoot
    return false;
}

void TCRLocalConnectionPool::ReleaseSlot() {
    --connections_;
    WakeQueued();
}

void TCRLocalConnectionPool::WakeQueued() {
    // Read after the change that frees something (a put into the ring or a lower count, both
    // ordered before this read): a queued taker counted itself before it looked, so either it
    // saw that change or this sees it.
    if (queuedTakers_.load() != 0) freeSlot_.SetEvent();
}

bool TCRLocalConnectionPool::TakeIdleOrReserve(TCRConnection** connection, bool waiting) {
    *connection = nullptr;
    return ring_.Take(connection, nullptr) || ReserveSlot(waiting);
}

void TCRLocalConnectionPool::TakeQueued(TCRConnection** connection) {
    uint32_t start = PoolTickCount();
    ++queuedTakers_;
    struct Queued {
        std::atomic<int>& count;
        ~Queued() { --count; }
    } queued{queuedTakers_};
    std::lock_guard<std::mutex> acquire(acquireLock_);
    for (;;) {
        // Only the taker at the front of the queue waits on the event, so it alone resets it;
        // every give-back after this reset sets it again.
        freeSlot_.ResetEvent();
        if (TakeIdleOrReserve(connection, true)) return;
        // A lock wait that used the whole time leaves no wait, not a wrapped-around one.
        uint32_t spent = GetTickInterval(start, PoolTickCount());
        uint32_t limit = PoolTimes().TakeWait;
        if (WaitForFreeSlot(freeSlot_, spent >= limit ? 0 : limit - spent) != wrSignaled) {
            if (TakeIdleOrReserve(connection, true)) return;
            throw Exception(MaxReached);
        }
    }
}

TCRConnection* TCRLocalConnectionPool::TakeIdle(uint32_t* ringStamp) {
    // Every connection counts against the maximum, so with the maximum handed out the ring is
    // empty: the ring's answer is the whole answer.
    TCRConnection* connection;
    return ring_.Take(&connection, ringStamp) ? connection : nullptr;
}

void TCRLocalConnectionPool::StoreIdle(TCRConnection* connection, uint32_t ringStamp) {
    ring_.Put(connection, &ringStamp);
    WakeQueued();
}

void TCRLocalConnectionPool::Destroy(TCRConnection* connection) {
    try {
        delete connection;
    } catch (...) {
    }
    // Told while the connection still counts: a pool without connections may go at once.
    Notify("Connection destroyed in pool");
    ReleaseSlot();
}

TCRConnection* TCRLocalConnectionPool::TakeConnection() {
    // An idle connection, or else a place for a new one. Takers that find others queued queue
    // behind them, so that a waiting taker is not overtaken for ever by takers that come later.
    TCRConnection* connection;
    if (queuedTakers_.load(std::memory_order_relaxed) != 0 || !TakeIdleOrReserve(&connection, false))
        TakeQueued(&connection);
    if (connection) {
        bool unusable =
            connection->PoolVersion < expireVersion_ ||
            ((parameters_->Validate || connection->PoolVersion < checkVersion_) && !Check(connection));
        if (unusable) {
            // Its place goes to the new connection made below.
            try {
                delete connection;
            } catch (...) {
            }
            Notify("Connection destroyed in pool");
            connection = nullptr;
        }
    }
    if (!connection) {
        try {
            connection = NewConnection();
        } catch (...) {
            ReleaseSlot();
            throw;
        }
        Notify("Connection created in pool");
    }
    connection->Pool = this;
    connection->PoolVersion = checkVersion_;
    Notify("Connection taken from pool");
    return connection;
}

void TCRLocalConnectionPool::PutBack(TCRConnection* connection) {
    // The message is made only on failure: a text built on every give-back would take the
    // process heap's lock each time, the one lock all givers would then share.
    if (connection->Pool != this) Assert(false, "Connection does not belong to this pool");
    bool keep = WithinLifeTime(connection) && connection->IsValid &&
                connection->PoolVersion >= expireVersion_ &&
                (connection->PoolVersion >= checkVersion_ || Check(connection));
    if (!keep) {
        Destroy(connection);
        return;
    }
    // The ring numbers its puts: the number is the connection's return stamp.
    connection->Pool = nullptr;
    ring_.Put(connection, nullptr);
    Notify("Connection returned to pool");
    WakeQueued();
}

void TCRLocalConnectionPool::ValidatePass() {
    // Takers go on meanwhile: the connections this pass checks count as handed out.
    std::lock_guard<std::mutex> pass(passLock_);
    uint32_t recent = history_[0];
    uint32_t old = history_[7];
    for (int i = 7; i > 0; --i)
        history_[i] = history_[i - 1];
    // Puts of this pass keep their old stamps, so the count of puts orders returns as a counter of
    // returns alone would.
    history_[0] = static_cast<uint32_t>(ring_.Puts());
    int quota = (surplus_ + 6) / 8;
    int idle = ring_.Count();
    surplus_ = idle - parameters_->MinPoolSize - quota;
    int destroyed = 0;
    for (int i = 0; i < idle; ++i) {
        uint32_t ringStamp;
        TCRConnection* connection = TakeIdle(&ringStamp);
        if (!connection) break;
        bool keep = ringStamp > old && WithinLifeTime(connection) &&
                    connection->PoolVersion >= expireVersion_ &&
                    ((ringStamp > recent && connection->PoolVersion >= checkVersion_) || Check(connection));
        if (keep) {
            StoreIdle(connection, ringStamp);
        } else {
            Destroy(connection);
            ++destroyed;
        }
    }
    for (; destroyed < quota; ++destroyed) {
        TCRConnection* connection = TakeIdle(nullptr);
        if (!connection) break;
        Destroy(connection);
    }
}

void TCRLocalConnectionPool::DropIdle() {
    while (TCRConnection* connection = TakeIdle(nullptr))
        Destroy(connection);
}

void TCRLocalConnectionPool::ExpireAll() {
    ++checkVersion_;
    ++expireVersion_;
}

void TCRLocalConnectionPool::RequireCheck() {
    ++checkVersion_;
}

int TCRLocalConnectionPool::ConnectionCount() {
    return connections_.load();
}

// ---------------------------------------------------------------------------------------------
// Validator and manager

TValidateThread::TValidateThread(TCRConnectionPoolManager* manager) : TThread(true), manager_(manager) {}

TValidateThread::~TValidateThread() {
    Stop();
    WaitFor();
}

void TValidateThread::Stop() {
    Terminate();
    stopEvent_.SetEvent();
}

void TValidateThread::Execute() {
    uint32_t lastCycle = 0;
    while (!Terminated()) {
        uint32_t interval = PoolTimes().ValidateInterval;
        if (stopEvent_.WaitFor(lastCycle >= interval ? 0 : interval - lastCycle) == wrSignaled) break;
        uint32_t start = PoolTickCount();
        manager_->ValidateCycle(this);
        lastCycle = GetTickInterval(start, PoolTickCount());
    }
}

TCRConnectionPoolManager::TCRConnectionPoolManager() : validator_(std::make_unique<TValidateThread>(this)) {
    validator_->Start();
}

struct TCRConnectionPoolManager::TPoolList {
    std::vector<TCRConnectionPool*> Pools;
};

// What one taker is reading of a manager without a lock: the published list it searches and the
// pool it found (kept until its take ends). A manager frees a list or a pool only when no record
// shows it. A taker claims a record for its take and gives it back at the end; it tries the one
// its thread used last first, so records stay with threads and each is written by one thread at
// a time on a cache line of its own. Records are never freed: there are as many as takes ever ran
// at once.
struct alignas(64) TPoolHazard {
    std::atomic<const void*> List{nullptr};
    std::atomic<TCRConnectionPool*> Pool{nullptr};
    std::atomic<bool> Used{true};
    TPoolHazard* Next = nullptr;
};
namespace {
std::atomic<TPoolHazard*> poolHazards{nullptr};
thread_local TPoolHazard* lastHazard = nullptr;

bool ClaimIfFree(TPoolHazard* h) {
    bool used = false;
    return !h->Used.load(std::memory_order_relaxed) && h->Used.compare_exchange_strong(used, true);
}

TPoolHazard* ClaimHazard() {
    if (lastHazard && ClaimIfFree(lastHazard)) return lastHazard;
    for (TPoolHazard* h = poolHazards.load(); h; h = h->Next)
        if (ClaimIfFree(h)) return lastHazard = h;
    auto* h = new TPoolHazard;
    TPoolHazard* head = poolHazards.load();
    do
        h->Next = head;
    while (!poolHazards.compare_exchange_weak(head, h));
    return lastHazard = h;
}

void ReleaseHazard(TPoolHazard* h) {
    h->List.store(nullptr, std::memory_order_relaxed);
    h->Pool.store(nullptr, std::memory_order_release);
    h->Used.store(false, std::memory_order_release);
}

bool HazardShows(const std::function<bool(const TPoolHazard&)>& shows) {
    for (const TPoolHazard* h = poolHazards.load(); h; h = h->Next)
        if (shows(*h)) return true;
    return false;
}
} // namespace

TCRConnectionPoolManager::~TCRConnectionPoolManager() {
    validator_->Stop();
    WaitForSingleObject(validator_->Handle(), 5000);
    validator_.reset();
    std::lock_guard<std::recursive_mutex> list(listLock_);
    std::lock_guard<std::recursive_mutex> acquire(acquireLock_);
    pools_.clear();
    delete published_.exchange(nullptr);
    for (const TPoolList* unread : unpublished_)
        delete unread;
    unpublished_.clear();
}

void TCRConnectionPoolManager::Publish() {
    auto* list = new TPoolList;
    for (const auto& pool : pools_)
        list->Pools.push_back(pool.get());
    if (const TPoolList* old = published_.exchange(list)) unpublished_.push_back(old);
    FreeUnreadLists();
}

void TCRConnectionPoolManager::FreeUnreadLists() {
    std::erase_if(unpublished_, [](const TPoolList* old) {
        if (HazardShows([old](const TPoolHazard& h) { return h.List.load() == old; })) return false;
        delete old;
        return true;
    });
}

TCRConnectionPool* TCRConnectionPoolManager::FindPublished(const TCRConnectionParameters& parameters,
                                                           TPoolHazard* hazard) {
    // The list shown in the hazard and read again afterwards is one the manager cannot free yet.
    const TPoolList* list = published_.load(std::memory_order_acquire);
    for (;;) {
        hazard->List.store(list);
        const TPoolList* again = published_.load();
        if (again == list) break;
        list = again;
    }
    TCRConnectionPool* found = nullptr;
    if (list)
        for (TCRConnectionPool* candidate : list->Pools)
            if (candidate->Parameters().SameAs(&parameters)) {
                found = candidate;
                break;
            }
    if (found) {
        // Shown before the flag is read, as the validator sets the flag before it reads the
        // hazards: one of the two sees the other.
        hazard->Pool.store(found);
        if (found->retired_.load()) {
            hazard->Pool.store(nullptr);
            found = nullptr;
        }
    }
    hazard->List.store(nullptr, std::memory_order_release);
    return found;
}

TCRConnection* TCRConnectionPoolManager::AcquireConnection(const TCRConnectionParameters& parameters) {
    struct TakeScope {
        TPoolHazard* hazard;
        const TErrorProc* savedHandler;
        ~TakeScope() {
            takerErrorHandler = savedHandler;
            ReleaseHazard(hazard);
        }
    } scope{ClaimHazard(), takerErrorHandler};
    TPoolHazard* hazard = scope.hazard;
    TCRConnectionPool* pool = FindPublished(parameters, hazard);
    if (!pool) {
        std::lock_guard<std::recursive_mutex> acquire(acquireLock_);
        // Under this lock no pool of the list is being removed.
        for (const auto& candidate : pools_)
            if (candidate->Parameters().SameAs(&parameters)) {
                pool = candidate.get();
                break;
            }
        if (!pool) {
            pools_.push_back(CreatePool(parameters));
            pool = pools_.back().get();
            Publish();
        }
        hazard->Pool.store(pool);
    }
    // Until the take ends (the connection, or the failure, after which the pool may go) the
    // hazard keeps the pool in the list.
    takerErrorHandler = &parameters.ErrorHandler;
    return pool->TakeConnection();
}

namespace {
std::mutex entriesLock;
std::vector<std::pair<TClass, TCRConnectionPoolManager::TPooledConnectionProc>>& PooledEntries() {
    static std::vector<std::pair<TClass, TCRConnectionPoolManager::TPooledConnectionProc>> entries;
    return entries;
}
} // namespace

TCRConnection* TCRConnectionPoolManager::PooledConnection(TClass managerClass,
                                                          const TCRConnectionParameters& parameters,
                                                          const TPoolNotify& poolNotify) {
    TPooledConnectionProc proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(entriesLock);
        for (TClass c = managerClass; c && !proc; c = c->ClassParent())
            for (const auto& [cls, entry] : PooledEntries())
                if (cls == c) proc = entry;
    }
    if (!proc) Assert(false, "Must be overriden");
    return proc(parameters, poolNotify);
}

void TCRConnectionPoolManager::RegisterPooledConnection(TClass managerClass, TPooledConnectionProc proc) {
    std::lock_guard<std::mutex> guard(entriesLock);
    for (auto& entry : PooledEntries())
        if (entry.first == managerClass) {
            entry.second = proc;
            return;
        }
    PooledEntries().emplace_back(managerClass, proc);
}

void TCRConnectionPoolManager::UnRegisterPooledConnection(TClass managerClass) {
    std::lock_guard<std::mutex> guard(entriesLock);
    std::erase_if(PooledEntries(), [managerClass](const auto& entry) { return entry.first == managerClass; });
}

void TCRConnectionPoolManager::ValidateCycle(const TThread* thread) {
    std::lock_guard<std::recursive_mutex> list(listLock_);
    int count;
    {
        std::lock_guard<std::recursive_mutex> acquire(acquireLock_);
        count = static_cast<int>(pools_.size());
    }
    // Only this walk removes pools, so the indexes below the count stay while takers append.
    for (int i = count - 1; i >= 0; --i) {
        if (thread && thread->Terminated()) return;
        TCRConnectionPool* pool;
        {
            std::lock_guard<std::recursive_mutex> acquire(acquireLock_);
            pool = pools_[static_cast<size_t>(i)].get();
        }
        pool->ValidatePass();
        std::unique_ptr<TCRConnectionPool> gone;
        {
            std::lock_guard<std::recursive_mutex> acquire(acquireLock_);
            if (pool->ConnectionCount() != 0) continue;
            // A taker that found the pool shows it in its hazard before it reads the flag: with
            // the flag set first, a hazard not seen here belongs to a taker that will see the
            // flag and search again under this lock.
            pool->retired_.store(true);
            bool taken = HazardShows([pool](const TPoolHazard& h) { return h.Pool.load() == pool; });
            if (taken || pool->ConnectionCount() != 0) {
                pool->retired_.store(false);
                continue;
            }
            gone = std::move(pools_[static_cast<size_t>(i)]);
            pools_.erase(pools_.begin() + i);
            Publish();
        }
        // Readers of an older list may still look at the pool's key: wait until each has moved
        // on (their reads are short and take no lock) and anyone who saw the flag has let go.
        while (HazardShows([this, pool](const TPoolHazard& h) {
            const void* reading = h.List.load();
            return (reading && reading != published_.load()) || h.Pool.load() == pool;
        }))
            SwitchToThread();
        {
            std::lock_guard<std::recursive_mutex> acquire(acquireLock_);
            FreeUnreadLists();
        }
    }
}

int TCRConnectionPoolManager::PoolCount() {
    std::lock_guard<std::recursive_mutex> acquire(acquireLock_);
    return static_cast<int>(pools_.size());
}
