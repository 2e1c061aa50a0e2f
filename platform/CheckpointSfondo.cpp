#include "CheckpointSfondo.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace CheckpointSfondo {

namespace {

// Pages in the log (16 MB) that make the next checkpoint due: four times the engine's own mark,
// so the pages a run of saves keeps rewriting (index pages of the same items, the heads) are
// copied back once rather than after every save.
constexpr int PagineDelLog = 4000;

// One thread for the whole process, started at the first request: the files whose log is due,
// each once however many commits asked.
class Lavoratore {
public:
    ~Lavoratore() {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_fine = true;
        }
        m_richiesta.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // The lock file beside a database file, as its connection named it.
    void blocco(const std::string& file, const std::string& blocco) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_blocchi[file] = blocco;
    }
    void chiedi(const std::string& file) {
        std::lock_guard<std::mutex> l(m_mutex);
        if (m_fine || !m_blocchi.count(file))
            return;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { ciclo(); });
        m_file.insert(file);
        m_richiesta.notify_all();
    }
    void attendi() {
        std::unique_lock<std::mutex> l(m_mutex);
        m_fatto.wait(l, [this] { return m_fine || (m_file.empty() && !m_inCorso); });
    }

private:
    void ciclo() {
        std::unique_lock<std::mutex> l(m_mutex);
        for (;;) {
            m_richiesta.wait(l, [this] { return m_fine || !m_file.empty(); });
            // At the end the last connection to close runs the checkpoint itself.
            if (m_fine)
                break;
            const std::string file = *m_file.begin();
            const std::string blocco = m_blocchi[file];
            m_file.erase(m_file.begin());
            m_inCorso = true;
            l.unlock();
            checkpoint(file, blocco);
            l.lock();
            m_inCorso = false;
            m_fatto.notify_all();
        }
        m_fatto.notify_all();
    }
    static void checkpoint(const std::string& file, const std::string& fileBlocco) {
        // The company file's shared lock, without waiting: a restore or a removal holding it
        // exclusively goes first, and the next commit asks again.
        const int blocco = ::open(fileBlocco.c_str(), O_RDWR | O_CLOEXEC);
        if (blocco < 0)
            return;
        if (::flock(blocco, LOCK_SH | LOCK_NB) == 0) {
            sqlite3* db = nullptr;
            // Never creates a file that went meanwhile.
            if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(db, 1000);
                // As durable as the company connections, whatever the engine's build default.
                sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
                // A first read opens the log: until then the connection does not know of it.
                sqlite3_exec(db, "PRAGMA user_version", nullptr, nullptr, nullptr);
                // Passive: copies what no reader still needs, blocks no reader or writer.
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            sqlite3_close_v2(db);
        }
        ::close(blocco);
    }

    std::mutex m_mutex;
    std::condition_variable m_richiesta, m_fatto;
    std::set<std::string> m_file;
    std::map<std::string, std::string> m_blocchi;
    bool m_inCorso = false;
    bool m_fine = false;
    std::thread m_thread;
};

Lavoratore& lavoratore() {
    static Lavoratore l;
    return l;
}

// Called by the engine after every commit on the connection, with the pages now in the log.
int dopoCommit(void*, sqlite3* db, const char* schema, int pagine) {
    if (pagine >= PagineDelLog)
        if (const char* file = sqlite3_db_filename(db, schema); file && *file)
            lavoratore().chiedi(file);
    return SQLITE_OK;
}

} // namespace

void affida(const QSqlDatabase& db, const QString& fileBlocco) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return;
    sqlite3* s = *static_cast<sqlite3* const*>(h.constData());
    const char* file = s ? sqlite3_db_filename(s, "main") : nullptr;
    if (!file || !*file)
        return;
    lavoratore().blocco(file, QFile::encodeName(fileBlocco).toStdString());
    sqlite3_wal_hook(s, &dopoCommit, nullptr);
}

void attendi() {
    lavoratore().attendi();
}

} // namespace CheckpointSfondo
