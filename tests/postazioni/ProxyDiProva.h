#pragma once

// A loopback proxy in front of the test's own PostgreSQL server, which cuts a workstation off at
// the exact point a test names: a first opening refused as the server starting up, every
// connection ended, the n-th statement never reaching the server, a COMMIT reaching it with its
// answer lost.

#include "ServerDiProva.h"

#include "QN7Form.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QRegularExpression>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

// It passes connections through, refuses the next ones it is told to as a server starting up does
// (SQLSTATE 57P03, after the start-up packet), and ends the ones open, as a restart ends them. It
// reads what the workstation sends, message by message, and counts the statements (simple queries
// and executions of prepared ones), so a test can cut the connections off before a given one, and
// leave the proxy "down" meanwhile (every new connection closed at once, as a stopped server's
// port). One thread of its own, bounded in connections, stopped with the object.
class ProxyDiProva {
public:
    explicit ProxyDiProva(int portaServer) : m_portaServer(portaServer) {
        m_ascolto = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(m_ascolto, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_ascolto, 16) != 0 ||
            ::getsockname(m_ascolto, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        m_porta = ntohs(a.sin_port);
        m_thread = std::thread([this] { lavora(); });
    }
    ~ProxyDiProva() {
        m_fine = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const Coppia& k : m_coppie) {
            ::close(k.c);
            ::close(k.s);
        }
        for (const int s : m_sospese)
            ::close(s);
        for (const int c : m_mute)
            ::close(c);
        ::close(m_ascolto);
    }
    int porta() const { return m_porta; }
    // The next n openings are refused as the server starting up.
    void rifiuta(int n) { m_rifiuti = n; }
    int rifiutate() const { return m_rifiutate; }
    // Connections passed through to the server.
    int passate() const { return m_passate; }
    // Ends every connection open through the proxy.
    void interrompi() {
        m_interrompi = true;
        while (m_interrompi && !m_fine)
            QThread::msleep(5);
    }

    // Statements counted from now on, with their texts.
    void azzera() {
        QMutexLocker l(&m_mutex);
        m_istruzioni.clear();
    }
    QStringList istruzioni() const {
        QMutexLocker l(&m_mutex);
        return m_istruzioni;
    }
    // The n-th statement counted from the last azzera() never reaches the server: every connection
    // ends before it, and, when `giu`, every later one is closed at once until riaccendi().
    void tagliaPrima(int n, bool giu) {
        QMutexLocker l(&m_mutex);
        m_taglio = n;
        m_giuAlTaglio = giu;
    }
    // The same for the first statement from now on whose text holds `testo`.
    void tagliaAllIstruzione(const QString& testo, bool giu) {
        QMutexLocker l(&m_mutex);
        m_taglioTesto = testo;
        m_giuAlTaglio = giu;
    }
    void riaccendi() { m_giu = false; }
    // While `muto`, a new connection is accepted and never answered, as by a server that hangs (an
    // opening then waits its whole timeout); the ones held so are closed when it speaks again.
    void ammutolisci(bool muto) { m_muto = muto; }
    // While `frenato`, what the workstations send is not read (a server slow to take it in: their
    // sends wait on a shut receive window); the rest goes on as before.
    void frena(bool frenato) { m_frenato = frenato; }
    // The same from the moment the first statement from now on whose text holds `testo` has passed
    // to the server, however quick the machine: the server stays inside that statement, waiting for
    // what the workstation sends, until frena(false).
    void frenaDopo(const QString& testo) {
        QMutexLocker l(&m_mutex);
        m_frenaDopo = testo;
    }
    bool frenato() const { return m_frenato; }
    // From the moment the first statement from now on whose text holds `testo` has passed to the
    // server, what the server sends on that connection is not read, as by a reader that pauses: the
    // server stays inside that statement's answer, its sends waiting on a shut window, until
    // lascia(), however quick the machine.
    void trattieniDopo(const QString& testo) {
        QMutexLocker l(&m_mutex);
        m_trattieniDopo = testo;
    }
    // Whether a connection is held so now.
    bool trattiene() const { return m_trattiene; }
    // The held connection passes on again (within the proxy's round, 20 ms), and no hold is awaited.
    void lascia() {
        {
            QMutexLocker l(&m_mutex);
            m_trattieniDopo.clear();
        }
        m_lascia = true;
    }
    // Every message a workstation sends once its connection has started (each statement) reaches
    // the server `ms` milliseconds late, in order, as on a loaded server or a slow link; 0 passes
    // them on at once again. What the proxy read is acknowledged at once, as a host does.
    void ritarda(int ms) { m_ritardo = ms; }
    bool giu() const { return m_giu; }

    // What becomes of the next COMMIT: it never reaches the server (the connection ends before it),
    // or it reaches it and the connection ends once the server answers, the answer dropped; or it
    // never reaches the server while the server's side of the connection stays open, its
    // transaction in progress, as for a workstation gone silent, until interrompi().
    enum class Conferma { Passa, MaiArrivata, RispostaPersa, Sospesa };
    void allaConferma(Conferma c) { m_conferma = int(c); }

private:
    struct Coppia {
        int c = -1;
        int s = -1;
        QByteArray dalCliente;            // what the workstation sent, not passed on yet
        bool avviata = false;             // past the start-up packet: typed messages follow
        QHash<QString, QString> testi; // prepared statements by name (protocol or SQL PREPARE)
        QString legata;                // the statement of the last Bind
        bool scrive = false;           // the transaction open on it has changed data
        bool muta = false;             // its COMMIT passed: the server's answer ends it
        bool chiudi = false;
        bool sospesa = false;    // on closing, the server's side is kept open
        bool trattenuta = false; // trattieniDopo: the server's side is not read
        // Messages held back (ritarda), with when each is due at the server, in order.
        std::deque<std::pair<std::chrono::steady_clock::time_point, QByteArray>> trattenuti;
    };
    // To the server: at once, or held back while a delay is set or earlier messages are held.
    void alServer(Coppia& k, const QByteArray& messaggio) {
        const int ritardo = m_ritardo;
        if (!k.avviata || (ritardo <= 0 && k.trattenuti.empty())) {
            scrivi(k.s, messaggio);
            return;
        }
        k.trattenuti.emplace_back(
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ritardo, 0)), messaggio);
    }
    static void inviaDovuti(Coppia& k) {
        const auto ora = std::chrono::steady_clock::now();
        while (!k.trattenuti.empty() && k.trattenuti.front().first <= ora) {
            scrivi(k.s, k.trattenuti.front().second);
            k.trattenuti.pop_front();
        }
    }

    static bool leggi(int fd, char* b, size_t n) {
        while (n > 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            const ssize_t r = ::read(fd, b, n);
            if (r <= 0)
                return false;
            b += r;
            n -= size_t(r);
        }
        return true;
    }
    static void scrivi(int fd, const QByteArray& b) {
        for (qsizetype fatti = 0; fatti < b.size();) {
            const ssize_t w = ::write(fd, b.constData() + fatti, size_t(b.size() - fatti));
            if (w <= 0)
                return;
            fatti += w;
        }
    }
    // Refuses SSL and GSS encryption, reads the start-up packet and answers 57P03.
    void rifiutaAvvio(int c) {
        for (;;) {
            char testa[8];
            if (!leggi(c, testa, 8))
                return;
            const quint32 lunghezza = qFromBigEndian<quint32>(testa);
            const quint32 codice = qFromBigEndian<quint32>(testa + 4);
            if (lunghezza == 8 && (codice == 80877103 || codice == 80877104)) {
                scrivi(c, "N");
                continue;
            }
            QByteArray resto(int(lunghezza) - 8, '\0');
            if (lunghezza < 8 || lunghezza > 10000 || !leggi(c, resto.data(), size_t(resto.size())))
                return;
            break;
        }
        QByteArray campi;
        for (const auto& [k, v] :
             {std::pair{'S', "FATAL"},
              {'V', "FATAL"},
              {'C', "57P03"},
              {'M', "the database system is not yet accepting connections"},
              {'D', "Consistent recovery state has not been yet reached."}})
            campi += k + QByteArray(v) + '\0';
        campi += '\0';
        QByteArray risposta("E");
        char l[4];
        qToBigEndian<quint32>(quint32(campi.size() + 4), l);
        risposta += QByteArray(l, 4) + campi;
        ++m_rifiutate;
        scrivi(c, risposta);
    }
    // What a simple query runs: "PREPARE name AS text" keeps the text, "EXECUTE name (...)" runs it.
    static QString testoEseguito(Coppia& k, const QString& q) {
        static const QRegularExpression prepara(QStringLiteral("^\\s*PREPARE\\s+(\\w+)\\s+AS\\s+(.*)$"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression esegui(QStringLiteral("^\\s*EXECUTE\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch m = prepara.match(q); m.hasMatch()) {
            k.testi[m.captured(1)] = m.captured(2);
            return q;
        }
        if (const QRegularExpressionMatch m = esegui.match(q); m.hasMatch())
            return k.testi.value(m.captured(1), q);
        return q;
    }
    // A statement about to pass: false when the proxy cuts everything off before it.
    bool contaIstruzione(const QString& testo) {
        QMutexLocker l(&m_mutex);
        m_istruzioni << testo;
        const bool perTesto = !m_taglioTesto.isEmpty() && testo.contains(m_taglioTesto, Qt::CaseInsensitive);
        if (!perTesto && (m_taglio <= 0 || m_istruzioni.size() != m_taglio))
            return true;
        m_taglio = 0;
        m_taglioTesto.clear();
        m_giu = m_giuAlTaglio;
        m_tagliaTutte = true;
        return false;
    }
    // The holds that wait for the statement `testo`, which just passed to the server on k.
    void trattieni(Coppia& k, const QString& testo) {
        QMutexLocker l(&m_mutex);
        if (!m_trattieniDopo.isEmpty() && testo.contains(m_trattieniDopo)) {
            m_trattieniDopo.clear();
            m_trattiene = k.trattenuta = true;
        }
        if (!m_frenaDopo.isEmpty() && testo.contains(m_frenaDopo)) {
            m_frenaDopo.clear();
            m_frenato = true;
        }
    }
    // Passes on the whole messages the workstation sent; marks the connection to close when a cut
    // or a COMMIT's fate says so.
    void inoltra(Coppia& k) {
        QByteArray& b = k.dalCliente;
        for (;;) {
            const int testa = k.avviata ? 5 : 4;
            if (b.size() < testa)
                return;
            const int lunghezza = int(qFromBigEndian<quint32>(b.constData() + testa - 4)) + testa - 4;
            if (b.size() < lunghezza)
                return;
            const QByteArray messaggio = b.left(lunghezza);
            b.remove(0, lunghezza);
            if (!k.avviata) {
                const quint32 codice = qFromBigEndian<quint32>(messaggio.constData() + 4);
                k.avviata = codice != 80877103 && codice != 80877104;
                scrivi(k.s, messaggio);
                continue;
            }
            const char tipo = messaggio[0];
            const QByteArray corpo = messaggio.mid(5);
            QString istruzione;
            bool esegue = false;
            if (tipo == 'P') {
                const int fineNome = corpo.indexOf('\0');
                k.testi[QString::fromUtf8(corpo.left(fineNome))] =
                    QString::fromUtf8(corpo.mid(fineNome + 1).constData());
            } else if (tipo == 'B') {
                const int finePortale = corpo.indexOf('\0');
                k.legata = k.testi.value(QString::fromUtf8(corpo.mid(finePortale + 1).constData()));
            } else if (tipo == 'E') {
                istruzione = k.legata;
                esegue = true;
            } else if (tipo == 'Q') {
                istruzione = testoEseguito(k, QString::fromUtf8(corpo.constData()));
                esegue = true;
            }
            if (esegue) {
                if (!contaIstruzione(istruzione))
                    return;
                const QString t = istruzione.trimmed().toUpper();
                if (t.startsWith(QLatin1String("INSERT")) || t.startsWith(QLatin1String("UPDATE")) ||
                    t.startsWith(QLatin1String("DELETE")))
                    k.scrive = true;
                const bool conferma = t.startsWith(QLatin1String("COMMIT"));
                // Only the commit of a transaction that changed data (not a list's own).
                if (conferma && k.scrive) {
                    const auto c = Conferma(m_conferma.exchange(int(Conferma::Passa)));
                    if (c == Conferma::MaiArrivata || c == Conferma::Sospesa) {
                        k.chiudi = true;
                        k.sospesa = c == Conferma::Sospesa;
                        return;
                    }
                    k.muta = k.muta || c == Conferma::RispostaPersa;
                }
                if (conferma || t.startsWith(QLatin1String("BEGIN")) || t.startsWith(QLatin1String("ROLLBACK")))
                    k.scrive = false;
            }
            alServer(k, messaggio);
            if (esegue)
                trattieni(k, istruzione);
        }
    }
    void chiudiTutte() {
        for (const Coppia& k : m_coppie) {
            ::shutdown(k.c, SHUT_RDWR);
            ::close(k.c);
            ::close(k.s);
        }
        m_coppie.clear();
        for (const int s : m_sospese)
            ::close(s);
        m_sospese.clear();
    }
    void lavora() {
        while (!m_fine) {
            if (!m_muto && !m_mute.isEmpty()) {
                for (const int c : m_mute)
                    ::close(c);
                m_mute.clear();
            }
            if (m_interrompi) {
                chiudiTutte();
                m_interrompi = false;
            }
            if (m_lascia.exchange(false)) {
                for (Coppia& k : m_coppie)
                    k.trattenuta = false;
                m_trattiene = false;
            }
            // What is due at the server by now, each round (20 ms at most apart).
            for (Coppia& k : m_coppie)
                inviaDovuti(k);
            std::vector<pollfd> fd{{m_ascolto, POLLIN, 0}};
            const bool frenato = m_frenato;
            for (const Coppia& k : m_coppie) {
                fd.push_back({k.c, short(frenato ? 0 : POLLIN), 0});
                fd.push_back({k.s, short(k.trattenuta ? 0 : POLLIN), 0});
            }
            if (::poll(fd.data(), fd.size(), 20) <= 0)
                continue;
            if (fd[0].revents & POLLIN) {
                const int c = ::accept4(m_ascolto, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0 && m_giu) {
                    ::close(c);
                } else if (c >= 0 && m_muto) {
                    m_mute << c;
                } else if (c >= 0 && m_rifiuti > 0) {
                    --m_rifiuti;
                    rifiutaAvvio(c);
                    ::close(c);
                } else if (c >= 0 && m_coppie.size() < 64) {
                    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in a{};
                    a.sin_family = AF_INET;
                    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    a.sin_port = htons(quint16(m_portaServer));
                    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                        ++m_passate;
                        Coppia coppia;
                        coppia.c = c;
                        coppia.s = s;
                        m_coppie.push_back(std::move(coppia));
                        continue; // the poll set changed
                    }
                    ::close(s);
                    ::close(c);
                } else if (c >= 0) {
                    ::close(c);
                }
            }
            std::vector<Coppia> vive;
            for (size_t i = 0; i < m_coppie.size() && !m_tagliaTutte; ++i) {
                Coppia& k = m_coppie[i];
                for (const bool dalCliente : {true, false}) {
                    const pollfd& f = fd[dalCliente ? 1 + 2 * i : 2 + 2 * i];
                    if (k.chiudi || (dalCliente && frenato) || (!dalCliente && k.trattenuta) ||
                        !(f.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    char b[65536];
                    const ssize_t r = ::read(dalCliente ? k.c : k.s, b, sizeof b);
                    if (r <= 0) {
                        k.chiudi = true;
                    } else if (dalCliente) {
                        k.dalCliente.append(b, int(r));
                        inoltra(k);
                    } else if (k.muta) {
                        // The server answered the COMMIT: the workstation never hears it.
                        k.chiudi = true;
                    } else {
                        scrivi(k.c, QByteArray(b, int(r)));
                    }
                }
            }
            if (m_tagliaTutte) {
                chiudiTutte();
                m_tagliaTutte = false;
                continue;
            }

            for (Coppia& k : m_coppie) {
                if (k.chiudi) {
                    ::shutdown(k.c, SHUT_RDWR);
                    ::close(k.c);
                    if (k.sospesa)
                        m_sospese << k.s;
                    else
                        ::close(k.s);
                } else {
                    vive.push_back(std::move(k));
                }
            }
            m_coppie = std::move(vive);
        }
    }

    int m_portaServer;
    int m_ascolto = -1;
    int m_porta = 0;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::atomic<bool> m_interrompi{false};
    std::atomic<int> m_rifiuti{0};
    std::atomic<int> m_rifiutate{0};
    std::atomic<int> m_passate{0};
    std::atomic<bool> m_giu{false};
    std::atomic<int> m_conferma{int(Conferma::Passa)};
    QList<int> m_sospese; // server sides kept open (Conferma::Sospesa), the relay's thread's own
    std::atomic<bool> m_muto{false};
    std::atomic<bool> m_frenato{false};
    std::atomic<bool> m_trattiene{false};
    std::atomic<bool> m_lascia{false};
    std::atomic<int> m_ritardo{0};
    QList<int> m_mute; // connections accepted and never answered, the relay's thread's own
    mutable QMutex m_mutex;
    QStringList m_istruzioni;
    int m_taglio = 0;
    QString m_taglioTesto;
    QString m_frenaDopo;
    QString m_trattieniDopo;
    bool m_giuAlTaglio = false;
    bool m_tagliaTutte = false;
    std::vector<Coppia> m_coppie;
};

// The windows' globals reach the company of `p` through the proxy; returns their parameters.
inline ParametriConnessione attraverso(const ProxyDiProva& proxy, const ParametriConnessione& p) {
    ParametriConnessione q = p;
    q.server = QString("127.0.0.1:%1\\QUINTARIS").arg(proxy.porta());
    objForm().impostaParametri(q);
    objTab().impostaParametri(q);
    return q;
}

// A new company on the server of `p`, which the form and the windows' globals reach through the
// proxy.
inline void apriAttraverso(QN7Form& form, const ParametriConnessione& p, const ProxyDiProva& proxy) {
    apriAzienda(form, p);
    form.impostaParametri(attraverso(proxy, p));
}

// A new company on the server of `p` with the customer of clienteDaFatturare, which the windows'
// globals reach through the proxy, the form directly (as another workstation).
inline void aziendaDaFatturareAttraverso(QN7Form& form, const ParametriConnessione& p,
                                         const ProxyDiProva& proxy) {
    apriAzienda(form, p);
    clienteDaFatturare(form);
    attraverso(proxy, p);
}

// Until the server has ended the transactions of the connections the proxy cut off: within its bound
// on an idle transaction, with a loaded machine's margin.
inline void attendiFineSessioniTagliate(QN7Form& form) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < (Connessioni::AttesaTransazione + 20) * 1000 &&
           form.GetTesto("SELECT COUNT(*) AS n FROM pg_stat_activity WHERE datname = current_database() AND "
                         "state LIKE 'idle in transaction%'",
                         "n") != "0")
        QThread::msleep(20);
}
