/*
 * A TCP transport over Windows Sockets: the library's entry points are looked up by name on first
 * use, WSAStartup runs once per process at the first connect, and a host name is resolved either
 * on the calling thread or, when a connection timeout is set, on a self-freeing thread that the
 * connect waits for. Connect opens an IPv4 stream socket, resolves, connects, then pushes the
 * stored read and write timeouts onto the new socket through their setters. Reads and writes
 * report failure by returning 0 with the text left in lastError_, and WaitForData polls with
 * select.
 */
#include "data/access/CRVioTcp.h"

#include <ws2tcpip.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/core/LazyLibrary.h"
#include "platform/core/Threads.h"

namespace {
// Windows Sockets is bound at the first use of a transport, not when the program loads: most
// programs (the launcher among them) never open one. All entry points are bound together, so
// that WSAGetLastError is never the call that loads the library.
struct TWinSockApi {
    decltype(&::WSAStartup) WSAStartup;
    decltype(&::WSAGetLastError) WSAGetLastError;
    decltype(&::getaddrinfo) getaddrinfo;
    decltype(&::freeaddrinfo) freeaddrinfo;
    decltype(&::inet_addr) inet_addr;
    decltype(&::htons) htons;
    decltype(&::socket) socket;
    decltype(&::setsockopt) setsockopt;
    decltype(&::connect) connect;
    decltype(&::shutdown) shutdown;
    decltype(&::closesocket) closesocket;
    decltype(&::recv) recv;
    decltype(&::send) send;
    decltype(&::select) select;
};

TLazyLibrary& WinSockLibrary() {
    static TLazyLibrary library("ws2_32.dll");
    return library;
}

// The table is built by one static initializer on the first call of any entry point, so every
// function is looked up in a single pass and later calls only read the finished table.
const TWinSockApi& WinSock() {
    static const TWinSockApi api = [] {
        TLazyLibrary& l = WinSockLibrary();
        return TWinSockApi{
            l.Get<decltype(&::WSAStartup)>("WSAStartup"),
            l.Get<decltype(&::WSAGetLastError)>("WSAGetLastError"),
            l.Get<decltype(&::getaddrinfo)>("getaddrinfo"),
            l.Get<decltype(&::freeaddrinfo)>("freeaddrinfo"),
            l.Get<decltype(&::inet_addr)>("inet_addr"),
            l.Get<decltype(&::htons)>("htons"),
            l.Get<decltype(&::socket)>("socket"),
            l.Get<decltype(&::setsockopt)>("setsockopt"),
            l.Get<decltype(&::connect)>("connect"),
            l.Get<decltype(&::shutdown)>("shutdown"),
            l.Get<decltype(&::closesocket)>("closesocket"),
            l.Get<decltype(&::recv)>("recv"),
            l.Get<decltype(&::send)>("send"),
            l.Get<decltype(&::select)>("select"),
        };
    }();
    return api;
}

// Made on first use and kept to the end of the process: a transport may connect from a thread
// (the monitor client's sender) in a program that never started or already ended this unit.
TCriticalSection& StartLock() {
    static TCriticalSection lock;
    return lock;
}
// Changed only under StartLock and set only after WSAStartup succeeds, so a failed start is tried
// again by the next Connect.
bool winSockStarted = false;
// When set, it replaces the system lookup for every name resolution, whether it runs on the
// connecting thread or on a resolver thread.
THostNameResolve resolveSeam;

// Error 10 on "read" gives "Socket error on read. WSAGetLastError return 10($A)".
AnsiString SocketErrorText(const char* what, int error) {
    return Format("Socket error on %s. WSAGetLastError return %d($%X)", {what, error, error});
}

void StartWinSock() {
    std::lock_guard<TCriticalSection> guard(StartLock());
    if (winSockStarted) return;
    WSADATA data;
    int code = WinSock().WSAStartup(MAKEWORD(2, 2), &data);
    if (code != 0) throw SocketException(Format("WSAStartup failed. Error code %d", {code}), code);
    // Never shut down: other transports may still be open when the unit ends.
    winSockStarted = true;
}

// Asks for IPv4 stream addresses only and keeps the first result; a call that reports success with
// no result becomes WSAHOST_NOT_FOUND, so a failure always carries a nonzero error.
bool SystemResolve(const AnsiString& host, in_addr& address, int& error) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int code = WinSock().getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (code != 0 || !found) {
        error = code != 0 ? code : WSAHOST_NOT_FOUND;
        return false;
    }
    // The AF_INET hint makes ai_addr a sockaddr_in; the address is copied out before the list is
    // freed.
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    WinSock().freeaddrinfo(found);
    return true;
}

bool Resolve(const AnsiString& host, in_addr& address, int& error) {
    return resolveSeam ? resolveSeam(host, address, error) : SystemResolve(host, address, error);
}

// What a resolver thread and the connect that waits for it share. The connect may give up and
// go; the thread then writes into this object alone, which lives until both have let it go.
struct TResolveResult {
    TEvent Done{true, false};
    in_addr Address{};
    int Error = 0;
    bool Found = false;
};

class THostNameResolver : public TThread {
public:
    // Made suspended so that FreeOnTerminate is set before it runs; the thread frees itself when
    // Execute returns, so its creator keeps no use of it after Start.
    THostNameResolver(AnsiString host, std::shared_ptr<TResolveResult> result)
        : TThread(true), host_(std::move(host)), result_(std::move(result)) {
        FreeOnTerminate = true;
    }

protected:
    void Execute() override {
        in_addr address{};
        int error = 0;
        bool found = Resolve(host_, address, error);
        // All fields are written before Done is set, so a waiter that sees the event read complete
        // values; if the waiter has already given up, its shared pointer keeps this object alive
        // until the thread ends.
        result_->Address = address;
        result_->Error = error;
        result_->Found = found;
        result_->Done.SetEvent();
    }

private:
    AnsiString host_;
    std::shared_ptr<TResolveResult> result_;
};
} // namespace

int WinSockLastError() {
    return WinSock().WSAGetLastError();
}

// Asks the library object directly and does not build the entry-point table the way WinSock()
// does.
bool WinSockBound() {
    return WinSockLibrary().Loaded();
}

void SetHostNameResolveSeam(THostNameResolve resolve) {
    resolveSeam = std::move(resolve);
}

TCRVioTcp::TCRVioTcp(const AnsiString& hostName, int port)
    : hostName_(hostName), port_(static_cast<uint16_t>(port)) {}

TCRVioTcp::~TCRVioTcp() {
    if (IsOpen()) Close();
}

void TCRVioTcp::SetHost(const AnsiString& value) {
    // Host and port are read only by Connect, so changing them while the socket is open is
    // refused.
    if (IsOpen()) throw SocketException("Cannot change Host for open socket.", sockOpenChange);
    hostName_ = value;
}

void TCRVioTcp::SetPort(int value) {
    if (IsOpen()) throw SocketException("Cannot change Port for open socket.", sockOpenChange);
    port_ = static_cast<uint16_t>(value);
}

// Sets the read timeout and the connection timeout; here the connection timeout bounds only the
// host name lookup in ResolveAddress.
void TCRVioTcp::SetTimeout(int seconds) {
    SetReadTimeout(seconds);
    connectionTimeout_ = seconds;
}

void TCRVioTcp::SetReadTimeout(int seconds) {
    // An unchanged value makes no system call; Connect relies on this and resets the stored value
    // to -1 to force the socket option to be applied.
    if (seconds == readTimeout_) return;
    readTimeout_ = seconds;
    if (IsOpen()) {
        // Seconds become milliseconds, so 5 becomes 5000; 0 is applied as it is, whereas the write
        // setter applies only values of 1 or more.
        DWORD ms = static_cast<DWORD>(seconds) * 1000;
        WinSock().setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
    }
}

void TCRVioTcp::SetWriteTimeout(int seconds) {
    if (seconds == writeTimeout_) return;
    writeTimeout_ = seconds;
    if (IsOpen() && seconds >= 1) {
        DWORD ms = static_cast<DWORD>(seconds) * 1000;
        WinSock().setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
    }
}

bool TCRVioTcp::ResolveAddress(const AnsiString& host, in_addr& address) {
    unsigned long dotted = WinSock().inet_addr(host.c_str());
    // inet_addr returns INADDR_NONE both for text that is not a dotted address and for the
    // all-ones broadcast address, so that exact text is accepted separately.
    if (dotted != INADDR_NONE || host == "255.255.255.255") {
        address.s_addr = dotted;
        return true;
    }
    // With no positive connection timeout, the lookup runs on this thread and blocks for as long
    // as the resolver takes.
    if (connectionTimeout_ <= 0) {
        int error = 0;
        if (Resolve(host, address, error)) return true;
        lastError_ = SocketErrorText("connect", error);
        return false;
    }
    // Shared with the thread, so the result outlives this call when the wait times out.
    auto result = std::make_shared<TResolveResult>();
    auto* resolver = new THostNameResolver(host, result);
    resolver->Start();
    // An abandoned resolver finishes on its own and frees itself; it is never killed, since it
    // may hold the system's resolver locks.
    if (result->Done.WaitFor(static_cast<DWORD>(connectionTimeout_) * 1000) != wrSignaled) {
        // A 10-second connection timeout waits 10000 ms; a late answer is written into the shared
        // result and ignored.
        lastError_ = "Connection timed out";
        return false;
    }
    if (!result->Found) {
        lastError_ = SocketErrorText("connect", result->Error);
        return false;
    }
    address = result->Address;
    return true;
}

void TCRVioTcp::Connect() {
    Assert(!IsOpen());
    TCRVio::Connect();
    StartWinSock();
    // An empty host name connects to localhost.
    AnsiString host = hostName_.empty() ? AnsiString("localhost") : hostName_;
    socket_ = WinSock().socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET) {
        int error = WinSock().WSAGetLastError();
        throw SocketException(Format("Socket error %d", {error}), sockSocketError);
    }
    try {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = WinSock().htons(port_);
        // The detailed text of the resolve failure is already in lastError_; the exception carries
        // only whatever WSAGetLastError reports now.
        if (!ResolveAddress(host, address.sin_addr))
            throw SocketException(Format("Socket error %d", {WinSock().WSAGetLastError()}), sockSocketError);
        if (WinSock().connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
            SOCKET_ERROR) {
            int error = WinSock().WSAGetLastError();
            // WSAEWOULDBLOCK is not treated as a failure, and setup continues as if the socket
            // were connected.
            if (error != WSAEWOULDBLOCK) {
                lastError_ = SocketErrorText("connect", error);
                throw SocketException(Format("Socket error %d", {error}), sockConnectFailed);
            }
        }
        BOOL on = TRUE;
        WinSock().setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                             sizeof on);
        WinSock().setsockopt(socket_, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on),
                             sizeof on);
        // Through the setters, so that the socket gets the values already stored.
        int readTimeout = readTimeout_;
        int writeTimeout = writeTimeout_;
        // Marking the stored values -1 makes both setters see a change and push the values onto
        // the new socket; a write timeout below 1 is still left unapplied.
        readTimeout_ = -1;
        writeTimeout_ = -1;
        SetReadTimeout(readTimeout);
        SetWriteTimeout(writeTimeout);
    } catch (...) {
        // Any failure once the socket exists closes it before rethrowing, so the object is left
        // not open and Connect may be called again.
        Close();
        throw;
    }
}

void TCRVioTcp::Close() {
    if (!IsOpen()) return;
    WinSock().shutdown(socket_, SD_BOTH);
    WinSock().closesocket(socket_);
    socket_ = INVALID_SOCKET;
}

int TCRVioTcp::ReadNoWait(void* buffer, int offset, int count) {
    // A failure returns 0, just as a closed peer does; only the non-empty lastError_ tells the two
    // apart, and a success clears it.
    int n = WinSock().recv(socket_, static_cast<char*>(buffer) + offset, count, 0);
    if (n == SOCKET_ERROR) {
        int error = WinSock().WSAGetLastError();
        lastError_ = SocketErrorText("read", error);
        return 0;
    }
    lastError_.clear();
    return n;
}

int TCRVioTcp::WriteNoWait(const void* buffer, int offset, int count) {
    int n = WinSock().send(socket_, static_cast<const char*>(buffer) + offset, count, 0);
    if (n == SOCKET_ERROR) {
        int error = WinSock().WSAGetLastError();
        lastError_ = SocketErrorText("write", error);
        return 0;
    }
    lastError_.clear();
    return n;
}

int TCRVioTcp::Write(const void* buffer, int offset, int count) {
    // On a closed transport this returns 0 without reaching the socket.
    if (!IsOpen()) return 0;
    return TCRVio::Write(buffer, offset, count);
}

bool TCRVioTcp::WaitForData(int seconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval limit{seconds, 0};
    // A negative value passes no timeout, so select waits without limit; 0 polls once. The result
    // is true when select reports the socket readable.
    int n = WinSock().select(0, &readable, nullptr, nullptr, seconds < 0 ? nullptr : &limit);
    if (n == SOCKET_ERROR) {
        int error = WinSock().WSAGetLastError();
        lastError_ = Format("Socket error on select. WSAGetLastError return %d($%X)", {error, error});
        // The exception's own message is empty; the text is in lastError_.
        throw SocketException(AnsiString(), sockWaitFailed);
    }
    return n > 0;
}

void CRVioInitialize() {
    // Only creates the start lock; Windows Sockets is neither loaded nor started here.
    StartLock();
}

// Nothing is undone: WSAStartup is never paired with cleanup, and the start lock lasts until the
// process ends.
void CRVioFinalize() {}
