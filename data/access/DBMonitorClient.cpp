/*
 * Carries database monitor events from the program to a monitor listening on TCP. Callers queue
 * messages through TDBMonitor, which puts them into a fixed ring under a lock and wakes one send
 * thread, started on the first event. That thread drains the ring, connecting TSocketMessagePacker
 * when needed, and frees each message whether it was sent or not. The packer writes a message into
 * a growing byte buffer, with big-endian integers and length-prefixed UTF-8 strings, and sends it
 * in one or more flushes, closing the socket on any socket error. Tick and send-hold hooks let
 * tests steer timing.
 */
#include "data/access/DBMonitorClient.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <shellapi.h>

#include "platform/core/LazyLibrary.h"

namespace {
// Empty means Ticks reads GetTickCount; tests swap in their own clock for the reconnect wait and
// event times.
std::function<uint32_t()> tickSource;
// Run on the send thread after each wake-up, before the ring is drained; empty means no hold.
std::function<void()> sendHold;
// Made by the first GetDBMonitor and deleted by DBMonitorClientFinalize.
TDBMonitor* dbMonitor = nullptr;

uint32_t Ticks() {
    return tickSource ? tickSource() : GetTickCount();
}

// The packer's buffer grows from 1024 bytes up to this cap; past it, the contents are flushed
// instead.
constexpr int maxBuffer = 32768;

WideString ExecutableName() {
    // The program's path as the command line gives it, else the module holding this code.
    int count = 0;
    LPWSTR* args = nullptr;
    try {
        // shell32 is bound here, the monitor's only use of it, rather than at every program's load.
        static TLazyLibrary shell32("shell32.dll");
        static const auto commandLineToArgv =
            shell32.Get<decltype(&::CommandLineToArgvW)>("CommandLineToArgvW");
        args = commandLineToArgv(GetCommandLineW(), &count);
    } catch (const EOSError&) {
        // Without it the module's own path names the program.
    }
    WideString name;
    if (args && count > 0) name = args[0];
    if (args) LocalFree(args);
    if (name.empty()) {
        wchar_t path[MAX_PATH + 1] = {};
        HMODULE module = nullptr;
        // The address of this function picks the module that contains it, and the unchanged
        // reference count means no FreeLibrary is owed.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&ExecutableName), &module);
        // n counts the characters copied; on failure it is 0 and the name stays empty.
        DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
        name.assign(path, n);
    }
    return name;
}

WideString CaptionText(const char* format, const WideString& caption) {
    // Format takes ANSI arguments, so the caption is narrowed for it and the result is widened
    // back.
    return AnsiToWide(Format(format, {WideToAnsi(caption)}));
}
} // namespace

class TEventSendThread : public TThread {
public:
    explicit TEventSendThread(TDBMonitor& monitor) : TThread(true), monitor_(monitor) {}
    ~TEventSendThread() override {
        // Terminate, wake the INFINITE wait in Execute, then join; without the SetEvent, WaitFor
        // could hang forever.
        Terminate();
        monitor_.newMessage_.SetEvent();
        WaitFor();
    }

protected:
    void Execute() override {
        while (!Terminated()) {
            monitor_.newMessage_.WaitFor(INFINITE);
            // A wake-up from the destructor leaves without draining; ~TDBMonitor frees what is
            // still queued.
            if (Terminated()) break;
            if (sendHold) sendHold();
            monitor_.DrainRing(*this);
        }
    }

private:
    TDBMonitor& monitor_;
};

// --- packer ---------------------------------------------------------------------------------------

TSocketMessagePacker::TSocketMessagePacker(const AnsiString& host, int port)
    : Host(host), Port(port), vio_(std::make_unique<TCRVioTcp>(host, port)), buffer_(1024) {}

TSocketMessagePacker::~TSocketMessagePacker() = default;

void TSocketMessagePacker::EnsureSpace(int count) {
    int length = static_cast<int>(buffer_.size());
    if (length - offset_ >= count) return;
    // Grows to the larger of the need and twice the length, capped: length 1024, offset 1000 and
    // count 100 give max(1100, 2048) = 2048.
    if (length < maxBuffer) buffer_.resize(std::min(std::max(offset_ + count, 2 * length), maxBuffer));
    // At the cap, the bytes so far are sent to make room; a count larger than the whole buffer
    // still won't fit, so WriteString copies in chunks.
    if (static_cast<int>(buffer_.size()) - offset_ < count) Flush();
}

void TSocketMessagePacker::Flush() {
    int written = vio_->Write(buffer_.data(), 0, offset_);
    // A short write is a failure, reported with WinSock's last error; callers catch it and close
    // the socket.
    if (written < offset_)
        throw SocketException(Format("Socket error %d", {WinSockLastError()}), sockSocketError);
    offset_ = 0;
}

void TSocketMessagePacker::WriteByte(uint8_t value) {
    EnsureSpace(1);
    buffer_[offset_++] = value;
}

void TSocketMessagePacker::WriteInteger(int32_t value) {
    EnsureSpace(4);
    // Most significant byte first: 258 goes out as 00 00 01 02.
    auto u = static_cast<uint32_t>(value);
    buffer_[offset_++] = static_cast<uint8_t>(u >> 24);
    buffer_[offset_++] = static_cast<uint8_t>(u >> 16);
    buffer_[offset_++] = static_cast<uint8_t>(u >> 8);
    buffer_[offset_++] = static_cast<uint8_t>(u);
}

void TSocketMessagePacker::WriteString(const WideString& value) {
    AnsiString utf8 = WideToAnsi(value, CP_UTF8);
    // The prefix counts UTF-8 bytes, not characters.
    WriteInteger(static_cast<int32_t>(utf8.size()));
    size_t done = 0;
    // Long texts go across several flushes.
    while (done < utf8.size()) {
        int rest = static_cast<int>(utf8.size() - done);
        EnsureSpace(rest);
        int n = std::min(rest, static_cast<int>(buffer_.size()) - offset_);
        std::memcpy(buffer_.data() + offset_, utf8.data() + done, n);
        offset_ += n;
        done += n;
    }
}

bool TSocketMessagePacker::Connect() {
    // After a failed connect, no new attempt is made until ReconnectTimeout ticks pass; unsigned
    // subtraction keeps the difference right across a tick wrap.
    if (connectFailed_ && Ticks() - failureTick_ < static_cast<uint32_t>(ReconnectTimeout)) return false;
    try {
        vio_->SetHost(Host.empty() ? AnsiString("localhost") : Host);
        // An empty host means localhost, and port 0 means 1000.
        vio_->SetPort(Port == 0 ? 1000 : Port);
        vio_->Connect();
        // Milliseconds to whole seconds: 1500 becomes 1, and anything below 1000 becomes 0.
        vio_->SetWriteTimeout(SendTimeout / 1000);
        connectFailed_ = false;
        return true;
    } catch (const SocketException&) {
        vio_->Close();
        connectFailed_ = true;
        failureTick_ = Ticks();
        return false;
    }
}

bool TSocketMessagePacker::Probe() {
    if (!vio_->IsOpen()) return false;
    offset_ = 0;
    try {
        WriteInteger(mtProbe);
        Flush();
    } catch (const SocketException&) {
        vio_->Close();
    }
    return vio_->IsOpen();
}

void TSocketMessagePacker::SendMessage(const TMonitorMessage& message) {
    offset_ = 0;
    try {
        WriteInteger(message.MessageType());
        message.Write(*this);
        Flush();
    } catch (const SocketException&) {
        vio_->Close();
    }
}

// --- monitor --------------------------------------------------------------------------------------

TDBMonitor::TDBMonitor() = default;

TDBMonitor::~TDBMonitor() {
    // Joins the send thread first, so it no longer moves head_ while the rest is freed.
    sendThread_.reset();
    // What the thread did not send is not sent, but freed.
    for (int i = head_; i != tail_; i = i == RingSize - 1 ? 0 : i + 1)
        FreeMessage(events_[i]);
}

void TDBMonitor::FreeMessage(TEventMessage* message) {
    // The startup message belongs to startupMessage_ and is sent again on each new link, so it is
    // never deleted here.
    if (message != startupMessage_.get()) delete message;
}

int TDBMonitor::QueuedCount() const {
    // tail_ may have wrapped behind head_: with head 5 and tail 2, the count is -3 + RingSize.
    int count = tail_ - head_;
    return count < 0 ? count + RingSize : count;
}

void TDBMonitor::AddEvent(TEventMessage* message) {
    std::lock_guard<TCriticalSection> guard(addLock_);
    int tail = tail_;
    int next = tail == RingSize - 1 ? 0 : tail + 1;
    // One slot always stays empty, so a full ring (next == head) differs from an empty one (head
    // == tail); a message that finds it full is lost.
    if (next == head_) {
        // Full: the message is dropped.
        FreeMessage(message);
        return;
    }
    events_[tail] = message;
    tail_ = next;
    // Set before the thread may exist: the signal stays until its first wait, so that wait returns
    // at once.
    newMessage_.SetEvent();
    if (!sendThread_) {
        sendThread_ = std::make_unique<TEventSendThread>(*this);
        sendThread_->Start();
    }
}

template <class T, class Build> void TDBMonitor::Queue(Build build) {
    // Held by unique_ptr until AddEvent takes it, so a throw in build frees it.
    auto message = std::make_unique<T>();
    message->ProcessId = static_cast<int32_t>(GetCurrentProcessId());
    build(*message);
    AddEvent(message.release());
}

TStartupMessage* TDBMonitor::GetStartupMessage() {
    // Built once and kept for the monitor's life, with EventType 0 marking it as the startup
    // message.
    if (!startupMessage_) {
        auto message = std::make_unique<TStartupMessage>();
        message->ProcessId = static_cast<int32_t>(GetCurrentProcessId());
        message->EventType = 0;
        message->Description = CaptionText("%s monitoring is started", Caption);
        message->ExeName = ExecutableName();
        startupMessage_ = std::move(message);
    }
    return startupMessage_.get();
}

void TDBMonitor::SendStartup() {
    AddEvent(GetStartupMessage());
}

void TDBMonitor::SendFinished() {
    Queue<TEventMessage>([&](TEventMessage& m) {
        m.EventType = 1;
        m.Description = CaptionText("%s monitoring is finished", Caption);
    });
}

void TDBMonitor::SendEventStart(TDBMonitorEvent& event) {
    event.EventID = ++lastEventID_;
    Queue<TEventStartMessage>([&](TEventStartMessage& m) {
        m.EventType = event.EventType;
        m.Description = event.Description;
        m.EventID = event.EventID;
        m.StartTime = Ticks();
        m.ObjectID = event.ObjectID;
        m.ObjectName = event.ObjectName;
        m.ObjectType = event.ObjectType;
        m.ObjectTypeName = event.ObjectTypeName;
        m.ParentID = event.ParentID;
        m.ParentName = event.ParentName;
        m.ParentType = event.ParentType;
        m.ParentTypeName = event.ParentTypeName;
        m.SQL = event.SQL;
        m.Params = event.Params;
        m.CallStack = event.CallStack;
    });
}

void TDBMonitor::SendEventEnd(const TDBMonitorEvent& event) {
    Queue<TEventEndMessage>([&](TEventEndMessage& m) {
        m.EventType = event.EventType;
        m.Description = event.Description;
        m.EndTime = Ticks();
        // An end without an ID is paired with the latest ID issued.
        m.EventID = event.EventID != 0 ? event.EventID : lastEventID_.load();
        m.Failed = event.Failed;
        m.ErrorText = event.ErrorText;
        m.Params = event.Params;
        m.RowsAffected = event.RowsAffected;
    });
}

bool TDBMonitor::EnsureConnected() {
    // If the open link takes a probe, nothing more is needed; otherwise the packer, made on first
    // need, copies the monitor's current settings and connects.
    if (packer_ && packer_->Probe()) return true;
    if (!packer_) packer_ = std::make_unique<TSocketMessagePacker>();
    packer_->Host = Host;
    packer_->Port = Port;
    packer_->ReconnectTimeout = ReconnectTimeout;
    packer_->SendTimeout = SendTimeout;
    return packer_->Connect();
}

void TDBMonitor::DrainRing(TEventSendThread& thread) {
    while (head_ != tail_ && !thread.Terminated()) {
        int head = head_;
        TEventMessage* message = events_[head];
        bool wasUp = packer_ && packer_->Probe();
        // A finished message (type 1) goes only over a link already up, and no connection is
        // opened just to send it; otherwise it is dropped.
        bool send = message->EventType == 1 ? wasUp : (wasUp || EnsureConnected());
        if (send) {
            // A fresh link hears who is talking first.
            if (!wasUp && message->EventType != 0) packer_->SendMessage(*GetStartupMessage());
            packer_->SendMessage(*message);
            // Closing after the finished message means a later event connects anew and sends the
            // startup message first.
            if (message->EventType == 1) packer_->Close();
        }
        FreeMessage(message);
        // head_ moves only after the message is freed, so AddEvent cannot refill the slot while it
        // is still in use.
        head_ = head == RingSize - 1 ? 0 : head + 1;
    }
}

TDBMonitor* GetDBMonitor() {
    if (!dbMonitor) dbMonitor = new TDBMonitor;
    return dbMonitor;
}

void DBMonitorClientFinalize() {
    // Clearing the pointer lets a later GetDBMonitor make a fresh monitor.
    delete dbMonitor;
    dbMonitor = nullptr;
}

void SetMonitorTickSource(std::function<uint32_t()> source) {
    tickSource = std::move(source);
}

void SetMonitorSendHold(std::function<void()> hold) {
    sendHold = std::move(hold);
}
