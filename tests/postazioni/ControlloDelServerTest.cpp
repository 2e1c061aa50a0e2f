// The background check of whether the server answers (Connessioni::Sonda) leaves no failed login in
// the server's log: it names the company's role and database, so a server that lets the company's
// login in lets the check in too.

#include "AmbienteProva.h"

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(ControlloDelServer, NonLasciaAccessiFallitiNelLog) {
    if (qEnvironmentVariableIsEmpty("QUINTARIS_TEST_PG"))
        GTEST_SKIP() << "PostgreSQL tests not enabled";
    const DatabaseProva db(Motore::PostgreSQL);
    const ParametriConnessione p = db.parametri();
    const LogServerProva log;
    for (int i = 0; i < 5; ++i) {
        const Connessioni::Sonda sonda(p);
        ASSERT_TRUE(sonda.attendi(30000));
        EXPECT_TRUE(sonda.risponde());
    }
    if (!log.disponibile())
        GTEST_SKIP() << "the server's log is not known (QUINTARIS_TEST_PG_LOG)";
    // What libpq falls back to when a check names no role or database: the operating system's user.
    const passwd* sistema = ::getpwuid(::geteuid());
    QStringList nomi{p.utente, p.database};
    if (sistema)
        nomi << QString::fromLocal8Bit(sistema->pw_name);
    EXPECT_EQ(log.accessiFallitiCon(p, nomi), QStringList());
}

} // namespace
