#pragma once

// A network of the test's own, whose link drops without a reset (see ReteDiProva).

#include "Connessioni.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

inline bool eseguito(const QString& programma, const QStringList& argomenti) {
    return QProcess::execute(programma, argomenti) == 0;
}

// A network of the test's own: the workstation reaches the server through a virtual link into a
// network namespace, where a relay passes the bytes on to the server; the link can then lose every
// packet both ways, as a pulled cable or a Wi-Fi gone does, with no reset to tell either side.
// Needs root and iproute2; one relay thread, bounded in connections, stopped with the object.
class ReteDiProva {
public:
    explicit ReteDiProva(int portaServer) : m_portaServer(portaServer) {
        if (::getuid() != 0 || QStandardPaths::findExecutable("ip").isEmpty() ||
            QStandardPaths::findExecutable("tc").isEmpty())
            return;
        rimuoviAbbandonate();
        const qint64 pid = QCoreApplication::applicationPid();
        m_ns = QString("qgrete%1").arg(pid);
        m_a = QString("qga%1").arg(pid);
        m_b = QString("qgb%1").arg(pid);
        // A /30 of 10.0.0.0/8 of this process's own: the pid (below 2^22 on Linux) numbers it, so two
        // test programs running at once never share the link's addresses or routes.
        const auto indirizzo = [pid](int n) {
            const quint32 a = (10u << 24) | (quint32(pid) << 2) | quint32(n);
            return QString("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xff).arg((a >> 8) & 0xff).arg(a & 0xff);
        };
        m_locale = indirizzo(1);
        m_indirizzo = indirizzo(2);
        m_creata = eseguito("ip", {"netns", "add", m_ns});
        if (!m_creata || !eseguito("ip", {"link", "add", m_a, "type", "veth", "peer", "name", m_b}) ||
            !eseguito("ip", {"link", "set", m_b, "netns", m_ns}) ||
            !eseguito("ip", {"addr", "add", m_locale + "/30", "dev", m_a}) ||
            !eseguito("ip", {"link", "set", m_a, "up"}) ||
            !eseguito("ip", {"netns", "exec", m_ns, "ip", "addr", "add", m_indirizzo + "/30", "dev", m_b}) ||
            !eseguito("ip", {"netns", "exec", m_ns, "ip", "link", "set", m_b, "up"}))
            return;
        const int radice = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const int spazio = ::open(QFile::encodeName("/run/netns/" + m_ns).constData(), O_RDONLY | O_CLOEXEC);
        std::atomic<int> pronto{0};
        m_thread = std::thread([this, radice, spazio, &pronto] {
            // Listens inside the namespace, reaches the server from the program's own network.
            bool ok = ::setns(spazio, CLONE_NEWNET) == 0;
            if (ok) {
                m_ascolto = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                ::inet_pton(AF_INET, m_indirizzo.toLatin1().constData(), &a.sin_addr);
                socklen_t n = sizeof a;
                ok = ::bind(m_ascolto, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     ::listen(m_ascolto, 16) == 0 &&
                     ::getsockname(m_ascolto, reinterpret_cast<sockaddr*>(&a), &n) == 0;
                m_porta = ntohs(a.sin_port);
            }
            ok = ::setns(radice, CLONE_NEWNET) == 0 && ok;
            pronto = ok ? 1 : -1;
            if (ok)
                passa();
        });
        while (pronto == 0)
            QThread::msleep(5);
        ::close(radice);
        ::close(spazio);
        m_pronta = pronto == 1;
    }
    ~ReteDiProva() {
        fermaTun();
        m_fine = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const Coppia& k : m_coppie) {
            ::close(k.cliente);
            ::close(k.server);
        }
        if (m_ascolto >= 0)
            ::close(m_ascolto);
        if (m_altro >= 0)
            ::close(m_altro);
        if (m_creata) {
            eseguito("ip", {"link", "del", m_a});
            eseguito("ip", {"netns", "del", m_ns});
        }
    }
    bool pronta() const { return m_pronta; }
    // The company's server as a workstation on this network names it.
    QString server() const { return QString("%1:%2\\QUINTARIS").arg(m_indirizzo).arg(m_porta); }
    // The connection fields `p` of a workstation that reaches the server through this network.
    ParametriConnessione parametri(ParametriConnessione p) const {
        p.server = server();
        return p;
    }
    // The server answers at `indirizzo` of the program's own network too, at the same port (where a
    // name may take the workstation after the drop); the relay passes those connections on as well.
    bool ancheSu(const QString& indirizzo) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(m_porta));
        if (s < 0 || ::inet_pton(AF_INET, indirizzo.toLatin1().constData(), &a.sin_addr) != 1 ||
            ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 16) != 0) {
            if (s >= 0)
                ::close(s);
            return false;
        }
        m_altro = s;
        return true;
    }
    // Every answer of the server reaches the workstation `ms` milliseconds late, as on a slow link
    // (each round trip takes that much longer); 0 passes them on at once again.
    void ritarda(int ms) { m_ritardo = ms; }
    // Connections the relay took since it started.
    int accettate() const { return m_accettate; }
    // From the moment a workstation sends `testo` (the start of a statement) on a connection, what the
    // server sends on that connection is no longer read, as by a reader that pauses: the server stays
    // inside that statement's answer, its sends waiting on a shut window, until lascia(), however
    // quick the machine. Once: later connections and statements pass as before.
    // With Lato::Postazione it is what the workstation sends next on that connection that is no longer
    // read, as by a server slow to take it in: the server stays inside that statement, waiting for
    // the workstation's data, its sends waiting on a shut window.
    enum class Lato { Server, Postazione };
    void trattieniDopo(const QByteArray& testo, Lato lato = Lato::Server) {
        std::lock_guard l(m_mutexTrattieni);
        m_trattieniDopo = testo;
        m_latoTrattenuto = lato;
    }
    // Whether a connection is held so now.
    bool trattiene() const { return m_trattiene; }
    // The held connection passes on again (within the relay's round, 20 ms), and no hold is awaited.
    void lascia() {
        {
            std::lock_guard l(m_mutexTrattieni);
            m_trattieniDopo.clear();
        }
        m_lascia = true;
    }
    // Every packet lost, both ways, from now on; and back.
    bool cade() {
        return eseguito("tc", {"qdisc", "add", "dev", m_a, "root", "blackhole"}) &&
               eseguito("ip", {"netns", "exec", m_ns, "tc", "qdisc", "add", "dev", m_b, "root", "blackhole"});
    }
    // Packets lost at random, both ways, from now on (torna ends it): after a packet that passed, the
    // next one the same way is lost `percento` times in a hundred; after a lost one, the next passes.
    // A lossy link, not a dead one: a resend gets through within a few tries, so the connection's
    // bound for a silent link (data unacknowledged for 10 s) is not reached by chance, as it is now and
    // then when each packet is lost on its own draw (a segment or its answer lost six times running).
    // By tc's netem where the kernel has it (a Gilbert-Elliott chain whose bad state lasts one packet
    // and loses it), else the link's traffic is routed through a TUN device on each side, passed from
    // one to the other by a thread that drops by the same rule.
    bool perde(int percento) {
        const QStringList perdita{"loss", "gemodel", QString("%1%").arg(percento), "100%", "100%", "0%"};
        QProcess netem;
        netem.start("tc", QStringList{"qdisc", "add", "dev", m_a, "root", "netem"} + perdita);
        if (netem.waitForFinished(10000) && netem.exitStatus() == QProcess::NormalExit && netem.exitCode() == 0)
            return eseguito("ip", QStringList{"netns", "exec", m_ns, "tc", "qdisc", "add", "dev", m_b, "root",
                                              "netem"} + perdita);
        return perdeSuTun(percento);
    }
    bool torna() {
        if (m_tunA >= 0 || m_tunB >= 0) {
            fermaTun();
            return true;
        }
        return eseguito("tc", {"qdisc", "del", "dev", m_a, "root"}) &&
               eseguito("ip", {"netns", "exec", m_ns, "tc", "qdisc", "del", "dev", m_b, "root"});
    }

private:
    // A TUN device made by this process on each side of the link, with a route to the other end
    // through it: the kernel hands the link's packets to the thread, which writes on the other side
    // those it keeps. The devices are not persistent: they go with their descriptors, and their
    // routes with them, even if the test is killed.
    bool perdeSuTun(int percento) {
        if (m_tunA >= 0 || m_tunB >= 0)
            return false;
        const QString a = QString("qgta%1").arg(QCoreApplication::applicationPid());
        const QString b = QString("qgtb%1").arg(QCoreApplication::applicationPid());
        auto apri = [](const QString& nome) {
            const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
            ifreq r{};
            r.ifr_flags = IFF_TUN | IFF_NO_PI;
            ::strncpy(r.ifr_name, nome.toLatin1().constData(), IFNAMSIZ - 1);
            if (fd >= 0 && ::ioctl(fd, TUNSETIFF, &r) != 0) {
                ::close(fd);
                return -1;
            }
            return fd;
        };
        // The device is made in the namespace of the thread that asks for it.
        std::thread([&] {
            const int spazio = ::open(QFile::encodeName("/run/netns/" + m_ns).constData(), O_RDONLY | O_CLOEXEC);
            if (spazio >= 0 && ::setns(spazio, CLONE_NEWNET) == 0)
                m_tunB = apri(b);
            if (spazio >= 0)
                ::close(spazio);
        }).join();
        m_tunA = apri(a);
        if (m_tunA < 0 || m_tunB < 0 || !eseguito("ip", {"link", "set", a, "up"}) ||
            !eseguito("ip", {"netns", "exec", m_ns, "ip", "link", "set", b, "up"}) ||
            !eseguito("ip", {"route", "add", m_indirizzo + "/32", "dev", a, "src", m_locale}) ||
            !eseguito("ip", {"netns", "exec", m_ns, "ip", "route", "add", m_locale + "/32", "dev", b, "src",
                             m_indirizzo})) {
            fermaTun();
            return false;
        }
        m_fineTun = false;
        m_tun = std::thread([this, percento] {
            std::mt19937 caso{std::random_device{}()};
            std::uniform_int_distribution<int> cento(0, 99);
            pollfd fd[2] = {{m_tunA, POLLIN, 0}, {m_tunB, POLLIN, 0}};
            bool persoPrima[2] = {false, false};
            char pacchetto[65536];
            while (!m_fineTun) {
                if (::poll(fd, 2, 20) <= 0)
                    continue;
                for (int i = 0; i < 2; ++i) {
                    if (!(fd[i].revents & POLLIN))
                        continue;
                    const ssize_t n = ::read(fd[i].fd, pacchetto, sizeof pacchetto);
                    if (n <= 0)
                        continue;
                    persoPrima[i] = !persoPrima[i] && cento(caso) < percento;
                    if (!persoPrima[i])
                        (void)!::write(fd[1 - i].fd, pacchetto, size_t(n));
                }
            }
        });
        return true;
    }
    void fermaTun() {
        m_fineTun = true;
        if (m_tun.joinable())
            m_tun.join();
        for (int* fd : {&m_tunA, &m_tunB}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    // The networks of test runs that were killed before they could remove theirs (their process is
    // gone): the namespace goes, and the link with it.
    static void rimuoviAbbandonate() {
        QProcess elenco;
        elenco.start("ip", {"netns", "list"});
        elenco.waitForFinished(10000);
        for (const QString& riga : QString::fromLatin1(elenco.readAllStandardOutput()).split('\n')) {
            const QString nome = riga.section(' ', 0, 0);
            bool numero = false;
            const qint64 pid = nome.mid(6).toLongLong(&numero);
            if (nome.startsWith("qgrete") && numero && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                eseguito("ip", {"netns", "del", nome});
        }
    }

    // One connection through the relay: its two sockets, what each way still has to pass on, and what
    // the server said held back (ritarda) with when each is due at the workstation.
    struct Coppia {
        int cliente = -1, server = -1;
        QByteArray versoServer, versoCliente;
        QByteArray ultimi;       // the end of what the workstation sent, for a text split across reads
        bool trattenuta = false; // trattieniDopo: the server's side is not read
        bool frenata = false;    // trattieniDopo, Lato::Postazione: the workstation's side is not read
        std::deque<std::pair<std::chrono::steady_clock::time_point, QByteArray>> risposte;
    };

    // Passes on what it can of `dati` to `fd` without waiting; false when the socket failed.
    static bool inoltra(int fd, QByteArray& dati) {
        while (!dati.isEmpty()) {
            const ssize_t n = ::send(fd, dati.constData(), size_t(dati.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            dati.remove(0, n);
        }
        return true;
    }

    // Whether what the workstation just sent on k, `dati`, completes the text a hold waits for; if so
    // the side that hold names is held from now on.
    bool daTrattenere(Coppia& k, const char* dati, ssize_t n) {
        std::lock_guard l(m_mutexTrattieni);
        if (m_trattieniDopo.isEmpty())
            return false;
        k.ultimi.append(dati, int(n));
        if (!k.ultimi.contains(m_trattieniDopo)) {
            k.ultimi = k.ultimi.right(m_trattieniDopo.size() - 1);
            return false;
        }
        m_trattieniDopo.clear();
        (m_latoTrattenuto == Lato::Server ? k.trattenuta : k.frenata) = true;
        return true;
    }

    // Each connection on its own: one whose peer stopped reading (the link lost) holds only itself,
    // as on a real server, and reads no more from its other side until what it holds has passed.
    void passa() {
        while (!m_fine) {
            if (m_lascia.exchange(false)) {
                for (Coppia& k : m_coppie)
                    k.trattenuta = k.frenata = false;
                m_trattiene = false;
            }
            const int altro = m_altro;
            std::vector<pollfd> fd{{m_ascolto, POLLIN, 0}, {altro, short(altro >= 0 ? POLLIN : 0), 0}};
            auto attesa = std::chrono::milliseconds(20);
            const auto ora = std::chrono::steady_clock::now();
            for (const Coppia& k : m_coppie) {
                fd.push_back({k.cliente,
                              short((k.versoServer.isEmpty() && !k.frenata ? POLLIN : 0) |
                                    (k.versoCliente.isEmpty() ? 0 : POLLOUT)),
                              0});
                fd.push_back({k.server,
                              short((k.versoCliente.isEmpty() && !k.trattenuta ? POLLIN : 0) |
                                    (k.versoServer.isEmpty() ? 0 : POLLOUT)),
                              0});
                if (!k.risposte.empty())
                    attesa = std::min(attesa, std::max(std::chrono::milliseconds(0),
                                                       std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           k.risposte.front().first - ora)));
            }
            const int pronti = ::poll(fd.data(), fd.size(), int(attesa.count()));
            const size_t inPoll = m_coppie.size();
            for (const int i : {0, 1}) {
                if (pronti <= 0 || !(fd[i].revents & POLLIN))
                    continue;
                const int c = ::accept4(fd[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
                const int s =
                    c >= 0 && m_coppie.size() < 64 ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(quint16(m_portaServer));
                if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                    Coppia k;
                    k.cliente = c;
                    k.server = s;
                    m_coppie.push_back(std::move(k));
                    ++m_accettate;
                    continue;
                }
                if (s >= 0)
                    ::close(s);
                if (c >= 0)
                    ::close(c);
            }
            std::vector<Coppia> vive;
            for (size_t i = 0; i < m_coppie.size(); ++i) {
                Coppia k = std::move(m_coppie[i]);
                // A pair taken in this round has no entry in the poll set yet.
                const bool inSet = pronti > 0 && i < inPoll;
                const short delCliente = inSet ? fd[2 + 2 * i].revents : 0;
                const short delServer = inSet ? fd[3 + 2 * i].revents : 0;
                // A socket the network or the other end broke ends the connection.
                bool chiusa = (delCliente | delServer) & (POLLERR | POLLHUP);
                // What the server said and is due at the workstation now.
                while (!chiusa && !k.risposte.empty() &&
                       k.risposte.front().first <= std::chrono::steady_clock::now()) {
                    k.versoCliente.append(k.risposte.front().second);
                    k.risposte.pop_front();
                    chiusa = !inoltra(k.cliente, k.versoCliente);
                }
                for (const bool dalCliente : {true, false}) {
                    if (chiusa)
                        break;
                    const int da = dalCliente ? k.cliente : k.server;
                    const int a = dalCliente ? k.server : k.cliente;
                    QByteArray& coda = dalCliente ? k.versoServer : k.versoCliente;
                    if (!coda.isEmpty()) {
                        if ((dalCliente ? delServer : delCliente) & POLLOUT)
                            chiusa = !inoltra(a, coda);
                        continue;
                    }
                    if (!((dalCliente ? delCliente : delServer) & POLLIN) || (!dalCliente && k.trattenuta) ||
                        (dalCliente && k.frenata))
                        continue;
                    char b[65536];
                    const ssize_t r = ::recv(da, b, sizeof b, MSG_DONTWAIT);
                    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                        continue;
                    if (r <= 0) {
                        chiusa = true;
                        continue;
                    }
                    if (dalCliente && daTrattenere(k, b, r))
                        m_trattiene = true;
                    if (!dalCliente && (m_ritardo > 0 || !k.risposte.empty())) {
                        k.risposte.emplace_back(std::chrono::steady_clock::now() +
                                                    std::chrono::milliseconds(std::max(0, m_ritardo.load())),
                                                QByteArray(b, int(r)));
                        continue;
                    }
                    coda.append(b, int(r));
                    chiusa = !inoltra(a, coda);
                }
                if (chiusa) {
                    ::close(k.cliente);
                    ::close(k.server);
                } else {
                    vive.push_back(std::move(k));
                }
            }
            m_coppie = std::move(vive);
        }
    }

    int m_portaServer;
    QString m_ns, m_a, m_b, m_indirizzo, m_locale; // the relay's address, and the program's side of the link
    bool m_creata = false;
    bool m_pronta = false;
    int m_ascolto = -1;
    std::atomic<int> m_altro{-1};
    std::atomic<int> m_ritardo{0};
    std::atomic<int> m_accettate{0};
    int m_porta = 0;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::vector<Coppia> m_coppie;
    std::mutex m_mutexTrattieni;
    QByteArray m_trattieniDopo;
    Lato m_latoTrattenuto = Lato::Server;
    std::atomic<bool> m_trattiene{false};
    std::atomic<bool> m_lascia{false};
    int m_tunA = -1;
    int m_tunB = -1;
    std::thread m_tun;
    std::atomic<bool> m_fineTun{false};
};
