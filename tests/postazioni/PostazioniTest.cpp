// Several workstations on one company, each a separate process: keys are never handed out
// twice, housekeeping leaves the reservations of running workstations alone, a save refuses a
// record another workstation deleted or changed, an embedded company in use is neither restored
// nor deleted, a save that committed is reported as saved even when the server goes away, and a
// save the server cuts off, in any of its steps, is told once in plain words, as is any other action
// of a window it cuts off (stepping, "Nuovo", "Elimina"); a main-window list it cannot load leaves
// the list shown under its own heading.

#include "PostazioneFiglia.h"
#include "ServerDiProva.h"

#include "AmministrazioneDatabase.h"
#include "AnagraficaClienti.h"
#include "AnagraficaFornitori.h"
#include "Avvio.h"
#include "BackupDatabase.h"
#include "Box.h"
#include "CoPagamento.h"
#include "ContatoriChiavi.h"
#include "CreazioneDatabase.h"
#include "DatabaseImpostazioni.h"
#include "DatiDocumento.h"
#include "DropDatabase.h"
#include "EliminazioneDocumento.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FinestraArticolo.h"
#include "Globali.h"
#include "Modulo.h"
#include "Principale.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "Restore.h"
#include "Riservazioni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <QThread>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record window with nothing to show: what IDxNuovo needs to reserve a key.
class FinestraChiavi : public FinestraRecord {
public:
    explicit FinestraChiavi(QN7Form& f) : FinestraRecord(f, QStringLiteral("FinestraChiavi")) {}
    void LOADxLettura(RecordsetPtr) override {}
    void SalvaDati(RecordsetPtr, RecordsetPtr) override {}
};

qlonglong riserva(QN7Form& f) {
    FinestraChiavi w(f);
    f.IDxNuovo(&w, QStringLiteral("SELECT IDAnagrafica FROM TAB_Anagrafiche"),
               QStringLiteral("IDAnagrafica"));
    return w.ID.toLongLong();
}

class Postazioni : public ProvaFinestre {
protected:
    bool sqlite() const { return GetParam() == Motore::SQLite; }
};

// The refusal of a restore or a delete ("il restore", "l'eliminazione") of a company another
// workstation has open: the fact, then what to do there.
QString rifiutoInUso(const QString& operazione) {
    return QStringLiteral(
               "Il database è in uso da altre postazioni.\r\nNelle altre postazioni uscire da questa "
               "ditta (chiudere il programma oppure accedere a un'altra ditta), poi ripetere %1.")
        .arg(operazione);
}

} // namespace

// The other workstation's side (skipped when the test runs on its own).
TEST(Postazione, Figlio) {
    if (qEnvironmentVariableIsEmpty("QG_POSTAZIONE"))
        GTEST_SKIP() << "a second workstation, started by the other tests";
    const ParametriConnessione p = parametriDellaPostazione();
    QN7Form f;
    f.impostaParametri(p);
    QTextStream in(stdin), out(stdout);
    auto rispondi = [&out](const QString& r) {
        out << "=> " << r << Qt::endl;
        out.flush();
    };
    for (QString riga = in.readLine(); !riga.isNull() && riga != QLatin1String("fine");
         riga = in.readLine()) {
        const QStringList a = riga.split(QLatin1Char(' '));
        try {
            if (a[0] == QLatin1String("riserve")) {
                QStringList chiavi;
                for (int i = 0; i < a.value(1).toInt(); ++i)
                    chiavi << QString::number(riserva(f));
                rispondi(chiavi.join(QLatin1Char(',')));
            } else if (a[0] == QLatin1String("nomina")) {
                rispondi(QString::number(
                    f.EseguiQuery("UPDATE TAB_Anagrafiche SET RagioneSociale = :n WHERE IDAnagrafica = :k",
                                  {{"n", a.value(2)}, {"k", a.value(1).toLongLong()}})));
            } else if (a[0] == QLatin1String("elimina")) {
                EliminazioneDocumento::elimina(f, a.value(1).toInt(), FattureEmesse::profilo().regole);
                rispondi(QStringLiteral("ok"));
            } else if (a[0] == QLatin1String("salva")) {
                // What any save of the document does to it: new values, the next version.
                rispondi(QString::number(f.EseguiQuery("UPDATE VEN_Head SET Commento = 'altra postazione', "
                                                       "Versione = Versione + 1 WHERE IDDoc = :k",
                                                       {{"k", a.value(1).toLongLong()}})));
            } else if (a[0] == QLatin1String("leggi")) {
                rispondi(f.GetTesto("SELECT COUNT(*) AS n FROM TAB_IVA", "n"));
            } else {
                rispondi(QStringLiteral("comando sconosciuto"));
            }
        } catch (const std::exception& e) {
            rispondi(QStringLiteral("errore: ") + QString::fromUtf8(e.what()));
        }
    }
    Connessioni::chiudiTutte();
}

TEST_P(Postazioni, OttoPostazioniNonRicevonoMaiLaStessaChiaveNeppureDopoUnaCancellazione) {
    // A row written with its own key (older data): the counter moves past it.
    form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale) VALUES (5, 'Esistente')");
    std::vector<std::unique_ptr<Postazione>> postazioni;
    for (int i = 0; i < 8; ++i)
        postazioni.push_back(std::make_unique<Postazione>(db->parametri()));
    for (auto& p : postazioni)
        p->invia("riserve 12");
    QSet<qlonglong> chiavi;
    int errori = 0;
    for (auto& p : postazioni) {
        const QString r = p->risposta();
        const QStringList elenco = r.split(QLatin1Char(','));
        if (elenco.size() != 12) {
            ++errori;
            ADD_FAILURE() << r.toStdString();
        }
        for (const QString& k : elenco)
            chiavi.insert(k.toLongLong());
        p->termina();
    }
    EXPECT_EQ(errori, 0);
    EXPECT_EQ(chiavi.size(), 96);
    EXPECT_FALSE(chiavi.contains(5));

    // The highest key deleted is never handed out again.
    const qlonglong ultima = *std::max_element(chiavi.cbegin(), chiavi.cend());
    form.EseguiQuery("DELETE FROM TAB_Anagrafiche WHERE IDAnagrafica = :k", {{"k", ultima}});
    EXPECT_GT(riserva(form), ultima);
}

TEST_P(Postazioni, LaPuliziaLasciaLeRiservazioniDellePostazioniAttive) {
    Postazione b(db->parametri());
    const qlonglong chiaveB = b.comando("riserve 1").toLongLong();
    ASSERT_GT(chiaveB, 0);
    Postazione morta(db->parametri());
    const qlonglong chiaveMorta = morta.comando("riserve 1").toLongLong();
    ASSERT_GT(chiaveMorta, 0);
    // A reservation two days old, whoever made it, and one without a mark.
    form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RiservataDa, RiservataPid, RiservataIl) "
                     "VALUES (900, 'altro', 1, :il)",
                     {{"il", QDateTime::currentDateTime().addDays(-2)}});
    form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica) VALUES (901)");

    // An error box on this workstation: its housekeeping keeps B's reservation.
    Box::installa();
    {
        RisposteProva r;
        Box::ShowMe("X", ErroreTrappola::intestazione(), "Error 5 (x) in procedure P line: 0 of Form X");
    }
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = :k", {{"k", chiaveB}}), 1);
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica IN (900, 901)"), 0);
    // This workstation's own new customer, then B saves its one: both stored, keys distinct.
    const qlonglong chiaveA = riserva(form);
    form.EseguiQuery("UPDATE TAB_Anagrafiche SET RagioneSociale = 'Cliente A' WHERE IDAnagrafica = :k",
                     {{"k", chiaveA}});
    EXPECT_EQ(b.comando(QStringLiteral("nomina %1 ClienteB").arg(chiaveB)), "1");
    EXPECT_NE(chiaveA, chiaveB);
    EXPECT_EQ(
        conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE RagioneSociale IN ('Cliente A', 'ClienteB')"),
        2);

    // A workstation killed while it holds a reservation: it goes at the next start of a
    // workstation of this host.
    morta.uccidi();
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = :k", {{"k", chiaveMorta}}),
              1);
    const qlonglong vivaB = b.comando("riserve 1").toLongLong();
    Riservazioni::pulisciAllApertura(form);
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = :k", {{"k", chiaveMorta}}),
              0);
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = :k", {{"k", vivaB}}), 1);
    b.termina();
}

TEST_P(Postazioni, RestoreEEliminazioneRifiutateMentreUnAltraPostazioneUsaLaDitta) {
    const ParametriConnessione p = db->parametri();
    const QString file = AmministrazioneDatabase::backup(p, Impostazioni::percorso("Backup"));
    Connessioni::chiudiDatabase(p.database);
    Postazione b(p);
    ASSERT_EQ(b.comando("leggi"), "0");
    auto rifiuto = [](const std::function<void()>& f) -> QString {
        try {
            f();
        } catch (const Rifiuto& r) {
            return r.testo();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return "eseguito";
    };
    EXPECT_EQ(rifiuto([&] {
                  AmministrazioneDatabase::ripristina(p, file,
                                                      AmministrazioneDatabase::Destinazione::Esistente);
              }),
              rifiutoInUso("il restore"));
    EXPECT_EQ(rifiuto([&] { AmministrazioneDatabase::elimina(p); }), rifiutoInUso("l'eliminazione"));
    // B goes on working on the company it had open.
    EXPECT_EQ(b.comando("leggi"), "0");
    b.termina();
    EXPECT_EQ(rifiuto([&] {
                  AmministrazioneDatabase::ripristina(p, file,
                                                      AmministrazioneDatabase::Destinazione::Esistente);
              }),
              "eseguito");
    form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
    EXPECT_EQ(conta("SELECT CodIVA FROM TAB_IVA"), 1);
}

// "Restore" over a company another workstation has open (embedded engine: its lock; PostgreSQL: its
// connection), from the window: refused at once, before the question, the progress lines and any
// copy; the company keeps its data and the other workstation goes on working.
TEST_P(Postazioni, RestoreDallaFinestraDiUnaDittaInUsoRifiutatoPrimaDiIniziare) {
    ParametriConnessione inUso = db->parametri();
    inUso.database = QStringLiteral("inuso_%1").arg(QCoreApplication::applicationPid());
    CreazioneDatabase::crea(inUso);
    const QString serverPrima = Impostazioni::valore("Database/ServerPostgreSQL").toString();
    Impostazioni::imposta("Database/ServerPostgreSQL", sqlite() ? QString() : qEnvironmentVariable("QUINTARIS_TEST_PG"));
    DatabaseImpostazioni::registraDatabase(inUso.database, "In uso", inUso.server, inUso.utente);
    const QString file = AmministrazioneDatabase::backup(inUso, AmministrazioneDatabase::cartellaBackup());
    struct Pulizia {
        std::function<void()> f;
        ~Pulizia() { f(); }
    } pulizia{[&] {
        QFile::remove(file);
        DatabaseImpostazioni::rimuoviDatabase(inUso.database);
        Impostazioni::imposta("Database/ServerPostgreSQL", serverPrima);
        try {
            CreazioneDatabase::elimina(inUso);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "removing the company: " << e.what();
        }
    }};
    Sql::esegui(Connessioni::apri(inUso),
                "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
    Connessioni::chiudiDatabase(inUso.database);
    Postazione b(inUso);
    ASSERT_EQ(b.comando("leggi"), "1");

    RisposteProva risposte;
    std::unique_ptr<QWidget> finestra(Restore::apri());
    ASSERT_NE(finestra, nullptr);
    auto* w = static_cast<Restore*>(finestra.get());
    w->show();
    QTest::mouseClick(w->Option2, Qt::LeftButton);
    w->Combo3->setCurrentIndex(w->Combo3->findText(inUso.database));
    w->Combo2->setCurrentIndex(w->Combo2->findText("Backup/" + QFileInfo(file).fileName()));
    const QString voce = sqlite() ? AmministrazioneDatabase::serverLocale() : qEnvironmentVariable("QUINTARIS_TEST_PG");
    w->Combo1->setCurrentIndex(w->Combo1->findText(voce));
    ASSERT_GE(w->Combo1->currentIndex(), 0);
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    // Refused after a moment's look at the server's sessions, with a loaded machine's margin; never
    // after waiting on the other workstation's lock (AttesaBloccoSQLite, AttesaBlocco).
    EXPECT_LT(t.elapsed(), 10000);
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].intestazione, "Non è possibile effettuare il Restore:");
    EXPECT_EQ(risposte.richieste[0].testo, rifiutoInUso("il restore"));
    EXPECT_TRUE(w->Text1->toPlainText().isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(QDir(AmministrazioneDatabase::cartellaDati()).entryList({"ripristino_*"}).isEmpty());
    EXPECT_EQ(b.comando("leggi"), "1");

    // "Elimina database ditta" on it: once confirmed, refused the same way; the company stays.
    {
        RisposteProva risposte({Messaggi::Si});
        DropDatabase d;
        d.show();
        d.Combo2->setCurrentIndex(d.Combo2->findText(inUso.database));
        emit d.Combo2->activated(d.Combo2->currentIndex());
        QTest::mouseClick(d.Command1, Qt::LeftButton);
        ASSERT_EQ(risposte.richieste.size(), 2);
        EXPECT_EQ(risposte.richieste[1].intestazione, "Impossibile eliminare");
        EXPECT_EQ(risposte.richieste[1].testo, rifiutoInUso("l'eliminazione"));
        EXPECT_TRUE(d.isVisible());
    }
    EXPECT_TRUE(CreazioneDatabase::esiste(inUso));
    EXPECT_EQ(DatabaseImpostazioni::database(inUso.database).has_value(), true);
    EXPECT_EQ(b.comando("leggi"), "1");
    b.termina();
}

// An embedded company removed while another workstation is opening it (waiting for the lock the
// removal holds): that workstation is refused, and neither the company's file nor its lock file is
// made again.
TEST_P(Postazioni, UnaDittaEliminataMentreUnAltraPostazioneLaApreNonRinasceVuota) {
    if (!sqlite())
        GTEST_SKIP() << "the embedded engine's lock";
    ParametriConnessione p = db->parametri();
    p.database = QStringLiteral("eliminata_%1").arg(QCoreApplication::applicationPid());
    CreazioneDatabase::crea(p);
    Postazione b(p);
    {
        Connessioni::UsoEsclusivo uso(p, QStringLiteral("Impossibile eliminare"), QStringLiteral("in uso"));
        const QString blocco = QFileInfo(p.fileSQLite() + QStringLiteral(".lock")).canonicalFilePath();
        ASSERT_FALSE(blocco.isEmpty());
        b.invia(QStringLiteral("leggi"));
        // B has the lock file open and waits for its shared lock.
        const auto attende = [&] {
            const QDir fd(QStringLiteral("/proc/%1/fd").arg(b.pid()));
            for (const QFileInfo& f : fd.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
                if (f.symLinkTarget() == blocco)
                    return true;
            return false;
        };
        QElapsedTimer attesa;
        attesa.start();
        while (!attende() && attesa.elapsed() < 60000)
            QTest::qWait(20);
        ASSERT_TRUE(attende());
        CreazioneDatabase::elimina(p);
        uso.rimuoviFile();
    }
    EXPECT_EQ(b.risposta(), QStringLiteral("errore: La ditta \"%1\" è stata eliminata da un'altra postazione "
                                           "mentre questa la apriva.")
                                .arg(p.database));
    b.termina();
    EXPECT_EQ(QDir(AmministrazioneDatabase::cartellaDati()).entryList({p.database + "*"}, QDir::Files),
              QStringList());
}

TEST_P(Postazioni, BackupAcuiMancaUnByteRifiutato) {
    if (!sqlite())
        GTEST_SKIP() << "embedded engine only";
    const ParametriConnessione p = db->parametri();
    const QString file = AmministrazioneDatabase::backup(p, Impostazioni::percorso("Backup"));
    QFile f(file);
    ASSERT_TRUE(f.resize(f.size() - 1));
    ParametriConnessione nuova = p;
    nuova.database = p.database + "_copia";
    try {
        AmministrazioneDatabase::ripristina(nuova, file, AmministrazioneDatabase::Destinazione::Nuovo);
        ADD_FAILURE() << "a backup one byte short was restored";
    } catch (const ErroreApplicazione& e) {
        EXPECT_TRUE(e.testo().contains("incompleto")) << e.testo().toStdString();
    }
    EXPECT_FALSE(CreazioneDatabase::esiste(nuova));
}

TEST_P(Postazioni, FileDellaDittaDelBackupEDelleImpostazioniNonLeggibiliDaAltri) {
    if (!sqlite())
        GTEST_SKIP() << "embedded engine only";
    const mode_t prima = ::umask(022);
    ParametriConnessione p = db->parametri();
    p.database += "_modi";
    CreazioneDatabase::crea(p);
    const QString backup = AmministrazioneDatabase::backup(p, Impostazioni::percorso("Backup"));
    Impostazioni::imposta("Prova/Valore", 1);
    Connessioni::chiudiDatabase(p.database);
    ::umask(prima);
    auto modo = [](const QString& f) {
        struct stat s {};
        ::stat(QFile::encodeName(f).constData(), &s);
        return s.st_mode & 0777;
    };
    EXPECT_EQ(modo(p.fileSQLite()), 0640u);
    EXPECT_EQ(modo(backup), 0640u);
    EXPECT_EQ(modo(Impostazioni::percorso("Active/Corvella.ini")), 0600u);
    EXPECT_EQ(modo(Impostazioni::percorso("Backup")) & 0007, 0u);
    CreazioneDatabase::elimina(p);

    // A workstation without the folder yet: the backup window makes the one it offers as the
    // program's other folders.
    ASSERT_TRUE(QDir(Impostazioni::percorso("Backup")).removeRecursively());
    ::umask(022);
    Modulo::impostaSceltaCartella([](const QString& iniziale, const QString&) { return iniziale; });
    {
        RisposteProva r({Messaggi::OK, Messaggi::OK});
        BackupDatabase(nullptr);
    }
    Modulo::impostaSceltaCartella({});
    ::umask(prima);
    EXPECT_EQ(modo(Impostazioni::percorso("Backup")), 0750u);
    EXPECT_TRUE(QFile::exists(Impostazioni::percorso("Backup/" + db->parametri().database + ".bak")));
}

MOTORI_PROVA(Postazioni);

namespace {

class FatturePostazioni : public Fatture {};

} // namespace

TEST_P(FatturePostazioni, SalvaRifiutaLaFatturaEliminataOModificataDaUnAltraPostazione) {
    const int anno = QDate::currentDate().year();
    fattura(1, QDate(anno, 1, 10), "000001");
    fattura(2, QDate(anno, 1, 11), "000002");
    fattura(3, QDate(anno, 1, 12), "000003");
    sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1) VALUES (:a, 3)").arg(serie()), {{"a", anno}});
    Postazione a(db->parametri());
    const QString testaAltre = valore("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = 2");

    // B edits invoice 3 (the year's last), A deletes it: B's save stores nothing.
    EditorDocumento& f = finestra();
    apri(f, 3);
    premi(f, 1);
    ASSERT_TRUE(f.inModifica());
    ASSERT_EQ(a.comando("elimina 3"), "ok");
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Il documento è stato eliminato da un'altra postazione.");
        EXPECT_FALSE(r.richieste[0].testo.contains("Error"));
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = 3"), 0);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 3"), 0);
    EXPECT_EQ(conta("SELECT NumeroDocumento FROM VEN_Head WHERE NumeroDocumento = '000003'"), 0);
    EXPECT_EQ(valore("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = 2"), testaAltre);

    // B edits invoice 1, A saves it meanwhile: B's save is refused.
    EditorDocumento& g = finestra();
    apri(g, 1);
    premi(g, 1);
    ASSERT_EQ(a.comando("salva 1"), "1");
    {
        RisposteProva r;
        premi(g, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Il documento è stato modificato da un'altra postazione: chiudere e "
                                        "riaprire per vedere le modifiche.");
    }
    EXPECT_TRUE(g.inModifica());
    EXPECT_EQ(valore("SELECT Commento FROM VEN_Head WHERE IDDoc = 1"), "altra postazione");
    a.termina();

    // Reopened, the invoice saves.
    {
        RisposteProva r({Messaggi::OK});
        premi(g, 4);
    }
    premi(g, 1);
    {
        RisposteProva r;
        premi(g, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    EXPECT_FALSE(g.inModifica());
}

TEST_P(FatturePostazioni, NuovoCheNonRiservaLaChiaveLasciaLaFinestraSulSuoDocumento) {
    const int anno = QDate::currentDate().year();
    fattura(1, QDate(anno, 1, 10), "000001");
    const QString prima = valore("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = 1");
    const bool pg = db->parametri().motore() == Motore::PostgreSQL;
    if (pg) {
        sql("CREATE FUNCTION rifiuta_testa() RETURNS trigger LANGUAGE plpgsql AS "
            "$$BEGIN RAISE EXCEPTION 'testa rifiutata'; END$$");
        sql("CREATE TRIGGER rifiuta_testa BEFORE INSERT ON VEN_Head FOR EACH ROW EXECUTE FUNCTION "
            "rifiuta_testa()");
    } else {
        sql("CREATE TRIGGER rifiuta_testa BEFORE INSERT ON VEN_Head BEGIN SELECT RAISE(ABORT, 'testa "
            "rifiutata'); "
            "END");
    }
    EditorDocumento& f = finestra();
    apri(f, 1);
    {
        RisposteProva r;
        premi(f, 0);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_TRUE(r.richieste[0].testo.contains("testa rifiutata"));
    }
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(f.ID.toString(), "1");
    EXPECT_EQ(testo(f, "Text1"), "Rossi Srl");
    EXPECT_EQ(valore("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = 1"), prima);
}

FINESTRE_FATTURE(FatturePostazioni);

// The server stopped and started again between two customer look-ups of a new invoice: the
// second lists its rows as the first did, and the customer chosen fills the window, without a
// message (the look-up's connection and the window's reopen by themselves).
TEST_F(ServerFermato, DopoIlRiavvioLaRicercaElencaLeSueRighe) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    apriAzienda(form, p);
    form.EseguiQuery(
        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (1, 'Rossi Srl', 1)");
    form.EseguiQuery(
        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (2, 'Bianchi Spa', 1)");

    auto* f = new FattureEmesse(objForm());
    f->ActiveBar21->Tools(0).trigger();
    ASSERT_TRUE(f->inModifica());
    // A look-up: its rows, then the one of `scelta` chosen with Enter (none: closed).
    const auto ricerca = [f](const QString& scelta) {
        QStringList righe;
        Browser::impostaAzioneModale([&](Browser& b) {
            const int col = b.Fg1->ColIndex("RagioneSociale");
            for (int r = 1; r < b.Fg1->Rows(); ++r) {
                righe << b.Fg1->TextMatrix(r, col);
                if (righe.last() == scelta) {
                    b.Fg1->setRow(r);
                    QTest::keyClick(b.Fg1, Qt::Key_Return);
                    return;
                }
            }
        });
        QTest::mouseClick(f->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        Browser::impostaAzioneModale({});
        return righe;
    };
    {
        RisposteProva r;
        EXPECT_EQ(ricerca({}), QStringList({"Bianchi Spa", "Rossi Srl"}));
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    server.ferma();
    ASSERT_TRUE(server.avvia());
    {
        RisposteProva r;
        EXPECT_EQ(ricerca("Rossi Srl"), QStringList({"Bianchi Spa", "Rossi Srl"}));
        EXPECT_TRUE(r.richieste.isEmpty()) << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    EXPECT_EQ(f->findChild<QLineEdit*>("Text1")->text(), "Rossi Srl");
    EXPECT_TRUE(f->inModifica());
    delete f;
    objForm().impostaParametri({});
    objTab().impostaParametri({});
    Connessioni::chiudiTutte();
    CreazioneDatabase::elimina(p);
}

TEST_F(ServerFermato, UnSalvataggioConfermatoRestaSalvatoEDopoIlRiavvioLaFinestraMostraLaFattura) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    auto* f = fatturaDaSalvare(form, p);
    ASSERT_TRUE(f->inModifica());
    f->dopoIlSalvataggio = [&server] { server.ferma(); };
    {
        RisposteProva r;
        f->ActiveBar21->Tools(3).trigger();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_TRUE(r.richieste[0].testo.startsWith(
            "Documento salvato con il numero 000001; non è stato possibile rileggerlo: "))
            << r.richieste[0].testo.toStdString();
        // The save stands: the server gone since is told in plain words, naming it.
        EXPECT_EQ(r.richieste[0].intestazione, "Il server PostgreSQL non risponde:");
        EXPECT_TRUE(r.richieste[0].testo.endsWith(
            QString("non è stato possibile rileggerlo: il server PostgreSQL %1:%2 non risponde. La finestra "
                    "lo rilegge da sola quando il server risponde di nuovo.")
                .arg(p.hostPostgreSQL())
                .arg(p.portaPostgreSQL())))
            << r.richieste[0].testo.toStdString();
    }
    EXPECT_FALSE(f->inModifica());
    const qlonglong id = f->ID.toLongLong();

    ASSERT_TRUE(server.avvia());
    {
        // The window reads the stored invoice by itself once the server is back.
        RisposteProva r;
        QElapsedTimer t;
        t.start();
        f->findChild<QLineEdit*>("Text3")->clear();
        while (t.elapsed() < 30000 && f->findChild<QLineEdit*>("Text3")->text().isEmpty())
            QTest::qWait(200);
        EXPECT_EQ(f->findChild<QLineEdit*>("Text3")->text(), "000001");
        EXPECT_EQ(f->ID.toLongLong(), id);
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    EXPECT_EQ(form.GetTesto("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", "NumeroDocumento",
                            {{"id", id}}),
              "000001");
    EXPECT_EQ(fattureSalvate(form), 1);
    delete f;
    chiudiAzienda(p);
}

// "Salva" while the company's server is stopped: one message, naming the server, says that
// nothing was saved and that the save can be repeated; the window keeps the edit and what was
// typed, and once the server is back the same "Salva" stores the invoice.
TEST_F(ServerFermato, UnSalvataggioASpentoLoDiceUnaVoltaETieneIDatiPerRiprovare) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    auto* f = fatturaDaSalvare(form, p);
    ASSERT_TRUE(f->inModifica());
    const int colDescrizione = f->Fg1->ColIndex("Descrizione");
    server.ferma();
    {
        RisposteProva r;
        f->ActiveBar21->Tools(3).trigger();
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        const Messaggi::Richiesta& m = r.richieste[0];
        SCOPED_TRACE(m.testo.toStdString());
        EXPECT_EQ(m.tipo, Messaggi::Tipo::Box);
        EXPECT_EQ(m.intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        EXPECT_TRUE(m.testo.contains(QString("server PostgreSQL %1:%2").arg(p.hostPostgreSQL()).arg(p.portaPostgreSQL())));
        EXPECT_TRUE(m.testo.contains("Nulla è stato salvato"));
        EXPECT_TRUE(m.testo.contains("il salvataggio si può ripetere"));
        EXPECT_FALSE(m.testo.contains("Error "));
    }
    EXPECT_TRUE(f->inModifica());
    EXPECT_EQ(f->findChild<QLineEdit*>("Text1")->text(), "Rossi Srl");
    EXPECT_EQ(f->Fg1->TextMatrix(1, colDescrizione), "Consulenza");

    ASSERT_TRUE(server.avvia());
    EXPECT_EQ(fattureSalvate(form), 0);
    {
        RisposteProva r;
        f->ActiveBar21->Tools(3).trigger();
        for (const auto& m : r.richieste)
            ADD_FAILURE() << m.testo.toStdString();
    }
    EXPECT_FALSE(f->inModifica());
    EXPECT_EQ(fattureSalvate(form), 1);
    EXPECT_EQ(form.GetTesto("SELECT Descrizione FROM VEN_Rows WHERE IDDoc = :id", "Descrizione",
                            {{"id", f->ID}}),
              "Consulenza");
    delete f;
    chiudiAzienda(p);
}

// A window with a save of its own (the payment terms: head and instalment rows) tells a stopped
// server once too, before any of its steps reads the company, and keeps what was typed.
TEST_F(ServerFermato, UnaFinestraConIlSuoSalvataggioLoDiceUnaVolta) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    apriAzienda(form, p);
    pagamentoRD(form);
    auto* f = pagamentoRDInModifica();
    ASSERT_TRUE(f->inModifica());
    auto* descrizione = f->findChild<QLineEdit*>("Text2");
    descrizione->setFocus();
    descrizione->selectAll();
    QTest::keyClicks(descrizione, "Rimessa diretta 30");
    server.ferma();
    {
        RisposteProva r;
        f->ActiveBar21->Tools(3).trigger();
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        EXPECT_TRUE(r.richieste[0].testo.contains("Nulla è stato salvato"));
    }
    EXPECT_TRUE(f->inModifica());
    EXPECT_EQ(descrizione->text(), "Rimessa diretta 30");
    ASSERT_TRUE(server.avvia());
    {
        RisposteProva r;
        f->ActiveBar21->Tools(3).trigger();
        for (const auto& m : r.richieste)
            ADD_FAILURE() << m.testo.toStdString();
    }
    EXPECT_FALSE(f->inModifica());
    EXPECT_EQ(form.GetTesto("SELECT Descrizione FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = 'RD'",
                            "Descrizione"),
              "Rimessa diretta 30");
    delete f;
    chiudiAzienda(p);
}

// The connection drops once COMMIT is sent, before its answer (the server ends the session at
// the commit, from a deferred trigger): the save says that its outcome cannot be known and what
// to do, once; the window keeps the edit.
TEST_F(ServerFermato, UnaConfermaSenzaRispostaDiceCheLEsitoNonSiConosce) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    auto* f = fatturaDaSalvare(form, p);
    ASSERT_TRUE(f->inModifica());
    form.EseguiQuery("CREATE FUNCTION chiudi_alla_conferma() RETURNS trigger LANGUAGE plpgsql AS $$ "
                     "BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$");
    form.EseguiQuery("CREATE CONSTRAINT TRIGGER alla_conferma AFTER INSERT ON VEN_Rows DEFERRABLE INITIALLY "
                     "DEFERRED FOR EACH ROW EXECUTE FUNCTION chiudi_alla_conferma()");
    {
        RisposteProva r;
        f->ActiveBar21->Tools(3).trigger();
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        const Messaggi::Richiesta& m = r.richieste[0];
        SCOPED_TRACE(m.testo.toStdString());
        EXPECT_EQ(m.intestazione, "Esito dell'operazione sconosciuto:");
        EXPECT_TRUE(m.testo.contains(QString("server PostgreSQL %1:%2").arg(p.hostPostgreSQL()).arg(p.portaPostgreSQL())));
        EXPECT_TRUE(m.testo.contains("non è possibile sapere se l'operazione è stata registrata"));
        EXPECT_FALSE(m.testo.contains("Nulla è stato salvato"));
        EXPECT_FALSE(m.testo.contains("Error "));
    }
    EXPECT_TRUE(f->inModifica());
    EXPECT_EQ(f->findChild<QLineEdit*>("Text1")->text(), "Rossi Srl");
    // The server ended the session inside the commit: nothing was stored.
    EXPECT_EQ(fattureSalvate(form), 0);
    delete f;
    chiudiAzienda(p);
}

namespace {

struct PassoInterrotto {
    const char* passo;
    QStringList preparazione; // statements on the company, before the edit
    QStringList trattenuta;   // what the test's session holds
    bool conferma;            // the commit sent, its answer lost
};

// The one message of a save the server cut off: nothing saved and the save to repeat, or, once the
// commit was sent, an outcome nobody knows; in plain words, naming the server.
void unSoloMessaggio(const QList<Messaggi::Richiesta>& richieste, const ParametriConnessione& p,
                     bool conferma) {
    ASSERT_EQ(richieste.size(), 1) << testi(richieste);
    const Messaggi::Richiesta& m = richieste[0];
    SCOPED_TRACE(m.testo.toStdString());
    EXPECT_EQ(m.tipo, Messaggi::Tipo::Box);
    EXPECT_EQ(m.intestazione, conferma ? "Esito dell'operazione sconosciuto:"
                                       : "Non è possibile salvare a causa dei seguenti motivi:");
    EXPECT_TRUE(m.testo.contains(
        QString("server PostgreSQL %1:%2").arg(p.hostPostgreSQL()).arg(p.portaPostgreSQL())));
    EXPECT_TRUE(m.testo.contains(conferma ? "non è possibile sapere se l'operazione è stata registrata"
                                          : "Nulla è stato salvato"));
    EXPECT_FALSE(m.testo.contains("Error "));
}

} // namespace

// The server goes away in the middle of an invoice's "Salva": at the totals before the transaction,
// at the row numbering inside it (steps with traps of their own), at the writing of the rows, at the
// commit. Each time one message, in plain words; the window keeps the edit and what was typed, and
// once the server is back the same "Salva" stores the invoice once.
TEST_F(ServerFermato, UnaFatturaInterrottaDalServerInOgniPassoLoDiceUnaVolta) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    const PassoInterrotto passi[] = {
        {"i totali, prima della transazione",
         {},
         {"BEGIN", "LOCK TABLE TAB_ParametriAzienda IN ACCESS EXCLUSIVE MODE"},
         false},
        {"la numerazione delle righe", {}, {"BEGIN", "LOCK TABLE VEN_Rows IN ACCESS EXCLUSIVE MODE"}, false},
        {"la scrittura delle righe",
         {FunzioneCheAttende,
          "CREATE TRIGGER attende BEFORE INSERT ON VEN_Rows FOR EACH ROW EXECUTE FUNCTION "
          "attende_la_prova()"},
         {"SELECT pg_advisory_lock(4242)"},
         false},
        {"la conferma",
         {FunzioneCheAttende,
          "CREATE CONSTRAINT TRIGGER attende AFTER INSERT ON VEN_Rows DEFERRABLE INITIALLY "
          "DEFERRED FOR EACH ROW EXECUTE FUNCTION attende_la_prova()"},
         {"SELECT pg_advisory_lock(4242)"},
         true},
    };
    for (const PassoInterrotto& passo : passi) {
        SCOPED_TRACE(passo.passo);
        QN7Form form;
        auto* f = fatturaDaSalvare(form, p);
        ASSERT_TRUE(f->inModifica());
        for (const QString& istruzione : passo.preparazione)
            form.EseguiQuery(istruzione);
        scriviCasella(f->findChild<QLineEdit*>("Text11"), "Consegna urgente");
        trattieni(p, passo.trattenuta);
        {
            ArrestoInAttesa arresto(server, p);
            RisposteProva r;
            clicca(f, 3);
            EXPECT_TRUE(arresto.fermato());
            unSoloMessaggio(r.richieste, p, passo.conferma);
        }
        EXPECT_TRUE(f->inModifica());
        EXPECT_EQ(f->findChild<QLineEdit*>("Text1")->text(), "Rossi Srl");
        EXPECT_EQ(f->findChild<QLineEdit*>("Text11")->text(), "Consegna urgente");
        EXPECT_EQ(f->Fg1->TextMatrix(1, f->Fg1->ColIndex("Descrizione")), "Consulenza");

        ASSERT_TRUE(server.avvia());
        EXPECT_EQ(fattureSalvate(form), 0);
        {
            RisposteProva r;
            clicca(f, 3);
            for (const auto& m : r.richieste)
                ADD_FAILURE() << m.testo.toStdString();
        }
        EXPECT_FALSE(f->inModifica());
        EXPECT_EQ(fattureSalvate(form), 1);
        const Parametri id{{"id", f->ID}};
        EXPECT_EQ(form.GetTesto("SELECT Commento FROM VEN_Head WHERE IDDoc = :id", "Commento", id),
                  "Consegna urgente");
        EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Rows WHERE IDDoc = :id", "n", id), "1");
        delete f;
        chiudiAzienda(p);
    }
}

// The same in a record window with a save of its own (the payment terms): the server gone while the
// head is written, or with the commit sent, is told once, and the repeated "Salva" stores the edit.
TEST_F(ServerFermato, UnaFinestraDiArchivioInterrottaDalServerLoDiceUnaVolta) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    const PassoInterrotto passi[] = {
        {"la scrittura della testata",
         {FunzioneCheAttende,
          "CREATE TRIGGER attende BEFORE UPDATE ON TAB_CondizioniPagamentoHead FOR EACH ROW "
          "EXECUTE FUNCTION attende_la_prova()"},
         {"SELECT pg_advisory_lock(4242)"},
         false},
        {"la conferma",
         {FunzioneCheAttende,
          "CREATE CONSTRAINT TRIGGER attende AFTER UPDATE ON TAB_CondizioniPagamentoHead "
          "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION attende_la_prova()"},
         {"SELECT pg_advisory_lock(4242)"},
         true},
    };
    for (const PassoInterrotto& passo : passi) {
        SCOPED_TRACE(passo.passo);
        QN7Form form;
        apriAzienda(form, p);
        pagamentoRD(form);
        for (const QString& istruzione : passo.preparazione)
            form.EseguiQuery(istruzione);
        auto* f = pagamentoRDInModifica();
        ASSERT_TRUE(f->inModifica());
        auto* descrizione = f->findChild<QLineEdit*>("Text2");
        scriviCasella(descrizione, "Rimessa diretta 30");
        trattieni(p, passo.trattenuta);
        {
            ArrestoInAttesa arresto(server, p);
            RisposteProva r;
            clicca(f, 3);
            EXPECT_TRUE(arresto.fermato());
            unSoloMessaggio(r.richieste, p, passo.conferma);
        }
        EXPECT_TRUE(f->inModifica());
        EXPECT_EQ(descrizione->text(), "Rimessa diretta 30");

        ASSERT_TRUE(server.avvia());
        {
            RisposteProva r;
            clicca(f, 3);
            for (const auto& m : r.richieste)
                ADD_FAILURE() << m.testo.toStdString();
        }
        EXPECT_FALSE(f->inModifica());
        EXPECT_EQ(
            form.GetTesto("SELECT Descrizione FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = 'RD'",
                          "Descrizione"),
            "Rimessa diretta 30");
        delete f;
        chiudiAzienda(p);
    }
}

// While the server stops (or starts again) it refuses new connections as shutting down (SQLSTATE
// 57P03): "Nuovo" on an invoice whose connection the stop ended, and "Conferma" at login, tell a
// server out of reach, once and in plain words, not an error; once it is back both go on.
TEST_F(ServerFermato, DuranteUnRiavvioNuovoEdAccessoDiconoIlServerNonRaggiungibile) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    apriAzienda(form, p);
    auto* f = new FattureEmesse(objForm());
    f->show();

    // The login, on a settings database of its own that lists the company.
    const QString cartellaPrima = Impostazioni::cartellaProgramma();
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    DatabaseImpostazioni::creaSeManca();
    DatabaseImpostazioni::registraDatabase(p.database, "Ditta fermata", p.server, p.utente);
    int principaleAperta = 0;
    Avvio::impostaApriPrincipale([&] { ++principaleAperta; });
    Login login;
    login.show();
    QCoreApplication::processEvents();
    login.Form_Activate();
    ASSERT_EQ(login.Combo2->currentText(), p.database);

    // A session left open keeps the server shutting down; the workstation's own connections end,
    // as a restart ends them.
    trattieni(p, {});
    ASSERT_TRUE(server.fermaDopoLeSessioni());
    {
        QSqlQuery q = Sql::esegui(Connessioni::apri(sessioneDellaProva(p)),
                                  "SELECT pid, pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                                  "pg_backend_pid() AND backend_type = 'client backend'");
        // Each ended when its process has (its end then waits on the workstation's socket).
        const auto finito = [](qint64 pid) {
            QFile stato(QString("/proc/%1/status").arg(pid));
            return !stato.open(QIODevice::ReadOnly) || stato.readAll().contains("State:\tZ");
        };
        QElapsedTimer t;
        t.start();
        while (q.next())
            while (!finito(q.value(0).toLongLong())) {
                ASSERT_LT(t.elapsed(), 30000) << "the connections did not end";
                QThread::msleep(10);
            }
    }
    const auto nonRaggiungibile = [&p](const QList<Messaggi::Richiesta>& richieste, const QString& titolo) {
        ASSERT_EQ(richieste.size(), 1) << testi(richieste);
        const Messaggi::Richiesta& m = richieste[0];
        SCOPED_TRACE(m.testo.toStdString());
        EXPECT_EQ(m.titolo, titolo);
        EXPECT_EQ(m.intestazione, "Il server PostgreSQL non risponde:");
        EXPECT_TRUE(m.testo.contains(QString("server PostgreSQL %1:%2 si sta avviando o arrestando")
                                         .arg(p.hostPostgreSQL())
                                         .arg(p.portaPostgreSQL())));
        EXPECT_FALSE(m.testo.contains("Error "));
    };
    {
        RisposteProva r;
        clicca(f, 0);
        nonRaggiungibile(r.richieste, "FattureEmesse");
    }
    EXPECT_FALSE(f->inModifica());
    {
        RisposteProva r;
        QTest::mouseClick(login.Command1, Qt::LeftButton);
        nonRaggiungibile(r.richieste, "Login");
    }
    EXPECT_EQ(principaleAperta, 0);
    EXPECT_TRUE(login.isVisible());

    // Back again.
    Connessioni::chiudi(sessioneDellaProva(p));
    server.ferma();
    ASSERT_TRUE(server.avvia());
    {
        RisposteProva r;
        clicca(f, 0);
        for (const auto& m : r.richieste)
            ADD_FAILURE() << m.testo.toStdString();
    }
    EXPECT_TRUE(f->inModifica());
    {
        RisposteProva r;
        QTest::mouseClick(login.Command1, Qt::LeftButton);
        for (const auto& m : r.richieste)
            ADD_FAILURE() << m.testo.toStdString();
    }
    EXPECT_EQ(principaleAperta, 1);

    Avvio::impostaApriPrincipale({});
    {
        RisposteProva r({Messaggi::OK});
        f->close();
    }
    delete f;
    Connessioni::chiudiTutte();
    Impostazioni::impostaCartellaProgramma(cartellaPrima);
    chiudiAzienda(p);
}

namespace {

// An action of a record window, outside a save, that the server cuts off in one of its statements.
struct AzioneInterrotta {
    const char* azione;
    std::function<FinestraRecord*()> apri; // the window, on its record
    int strumento;                         // the toolbar tool pressed
    QStringList preparazione;              // statements on the company, before the window opens
    QStringList trattenuta;                // what the test's session holds
    const char* intestazione;              // of the one message
    const char* esito;                     // what its text says of the data
    const char* conta;                     // what the action changes: the same after the cut
    std::function<void(FinestraRecord*, QN7Form&)> riuscita; // once repeated with the server back
};

// What a window shows: its record, edit mode or not, and the text of its boxes.
QString statoFinestra(FinestraRecord* f) {
    QStringList s{f->ID.toString(), f->inModifica() ? "in modifica" : "in lettura"};
    for (const QLineEdit* c : f->findChildren<QLineEdit*>())
        s << c->objectName() + "=" + c->text();
    return s.join(" | ");
}

} // namespace

// The server goes away while a record window's action outside a save waits in one of its
// statements: stepping to the next record, "Nuovo" reserving the key, "Elimina" at its check of the
// references (whose window then reloads its record, itself refused), at the delete, at its commit,
// and an item's delete, a statement outside any transaction. Each time one message in plain words,
// naming the server and saying what became of the data; the window keeps its record and boxes; once
// the server is back the same tool does its work.
TEST_F(ServerFermato, UnAzioneInterrottaDalServerFuoriDalSalvataggioLoDiceUnaVolta) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    // The payment terms on RF: "Successivo" steps towards the start of the list, to RD.
    const auto pagamento = [] {
        auto* f = new CoPagamento(objForm());
        f->ID = "RF";
        objForm().RSxModifica(f, "SELECT * FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = :ID",
                              {{"ID", f->ID}});
        return f;
    };
    const auto fattura = [] {
        auto* f = new FattureEmesse(objForm());
        f->show();
        return f;
    };
    const auto articolo = [] {
        auto* f = new AnagraficaArticoli(objForm());
        f->ID = "ART1";
        objForm().RSxModifica(f, "SELECT * FROM MAG_AnagArticoli WHERE CodArt = :ID", {{"ID", f->ID}});
        return f;
    };
    const char* const nonRisponde = "Il server PostgreSQL non risponde:";
    const char* const nulla = "l'operazione non è stata completata e nel database non è cambiato nulla";
    const char* const ignoto = "Esito dell'operazione sconosciuto:";
    const char* const condizioneRF = "SELECT COUNT(*) AS n FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = 'RF'";
    const auto eliminataRF = [condizioneRF](FinestraRecord*, QN7Form& form) {
        EXPECT_EQ(form.GetTesto(condizioneRF, "n"), "0");
    };
    const AzioneInterrotta azioni[] = {
        {"Successivo",
         pagamento,
         8,
         {},
         {"BEGIN", "LOCK TABLE TAB_CondizioniPagamentoHead IN ACCESS EXCLUSIVE MODE"},
         nonRisponde,
         nulla,
         condizioneRF,
         [](FinestraRecord* f, QN7Form&) { EXPECT_EQ(f->ID.toString(), "RD"); }},
        {"Nuovo, alla riservazione della chiave",
         fattura,
         0,
         {},
         {"BEGIN", "LOCK TABLE VEN_Head IN ACCESS EXCLUSIVE MODE"},
         nonRisponde,
         nulla,
         "SELECT COUNT(*) AS n FROM VEN_Head",
         [](FinestraRecord* f, QN7Form& form) {
             EXPECT_TRUE(f->inModifica());
             EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Head", "n"), "1");
         }},
        {"Elimina, al controllo dei riferimenti",
         pagamento,
         2,
         {},
         {"BEGIN", "LOCK TABLE ACQ_Head IN ACCESS EXCLUSIVE MODE"},
         nonRisponde,
         nulla,
         condizioneRF,
         eliminataRF},
        {"Elimina, alla cancellazione",
         pagamento,
         2,
         {FunzioneCheAttende, "CREATE TRIGGER attende BEFORE DELETE ON TAB_CondizioniPagamentoHead FOR EACH "
                              "ROW EXECUTE FUNCTION attende_la_prova()"},
         {"SELECT pg_advisory_lock(4242)"},
         nonRisponde,
         nulla,
         condizioneRF,
         eliminataRF},
        {"Elimina, alla conferma",
         pagamento,
         2,
         {FunzioneCheAttende,
          "CREATE CONSTRAINT TRIGGER attende AFTER DELETE ON TAB_CondizioniPagamentoHead DEFERRABLE "
          "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION attende_la_prova()"},
         {"SELECT pg_advisory_lock(4242)"},
         ignoto,
         "dopo l'invio della conferma, prima della risposta: non è possibile sapere se l'operazione è stata "
         "registrata",
         condizioneRF,
         eliminataRF},
        {"Elimina di un articolo, fuori da una transazione",
         articolo,
         2,
         {FunzioneCheAttende, "CREATE TRIGGER attende BEFORE DELETE ON MAG_AnagArticoli FOR EACH ROW EXECUTE "
                              "FUNCTION attende_la_prova()"},
         {"SELECT pg_advisory_lock(4242)"},
         ignoto,
         "mentre l'operazione registrava i dati, prima della risposta: non è possibile sapere se l'operazione "
         "è stata registrata",
         "SELECT COUNT(*) AS n FROM MAG_AnagArticoli",
         [](FinestraRecord*, QN7Form& form) {
             EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM MAG_AnagArticoli", "n"), "0");
         }},
    };
    for (const AzioneInterrotta& azione : azioni) {
        SCOPED_TRACE(azione.azione);
        QN7Form form;
        apriAzienda(form, p);
        for (const char* codice : {"RD", "RF"})
            form.EseguiQuery("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate) VALUES "
                             "(:c, :d, 1)",
                             {{"c", codice}, {"d", QString("Rimessa %1").arg(codice)}});
        form.EseguiQuery("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES ('ART1', 1, "
                         "'Vite')");
        for (const QString& istruzione : azione.preparazione)
            form.EseguiQuery(istruzione);
        FinestraRecord* f = azione.apri();
        const QString prima = statoFinestra(f);
        const QString conteggio = form.GetTesto(azione.conta, "n");
        trattieni(p, azione.trattenuta);
        {
            ArrestoInAttesa arresto(server, p);
            RisposteProva r({Messaggi::OK});
            clicca(f, azione.strumento);
            EXPECT_TRUE(arresto.fermato());
            const QList<Messaggi::Richiesta> detti = avvisi(r.richieste);
            ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
            const Messaggi::Richiesta& m = detti[0];
            SCOPED_TRACE(m.testo.toStdString());
            EXPECT_EQ(m.tipo, Messaggi::Tipo::Box);
            EXPECT_EQ(m.intestazione, azione.intestazione);
            EXPECT_TRUE(m.testo.contains(
                QString("server PostgreSQL %1:%2").arg(p.hostPostgreSQL()).arg(p.portaPostgreSQL())));
            EXPECT_TRUE(m.testo.contains(azione.esito));
            for (const char* motore : {"Error ", "connection", "server closed"})
                EXPECT_FALSE(m.testo.contains(motore)) << motore;
        }
        EXPECT_EQ(statoFinestra(f), prima);

        ASSERT_TRUE(server.avvia());
        EXPECT_EQ(form.GetTesto(azione.conta, "n"), conteggio);
        {
            RisposteProva r({Messaggi::OK});
            clicca(f, azione.strumento);
            for (const auto& m : avvisi(r.richieste))
                ADD_FAILURE() << m.testo.toStdString();
        }
        azione.riuscita(f, form);
        delete f;
        chiudiAzienda(p);
    }
}

// The main window on the customers' list; the server stops and the suppliers' node is
// double-clicked: one plain message, titled as the main window's own messages, and the heading
// stays the customers' above their list, while the message is up and after it; the node stays the
// customers', so "Elimina" reaches a customer only through the customers' window, never the
// suppliers'. Once the server answers, the suppliers' node shows its own list under its heading.
TEST_F(ServerFermato, UnaListaCheIlServerNonCaricaNonLasciaQuellaDiUnAltroNodo) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    apriAzienda(form, p);
    form.EseguiQuery(
        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (1, 'Rossi Srl', 1)");
    form.EseguiQuery("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto) VALUES (1, '1.001')");
    form.EseguiQuery(
        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore) VALUES (2, 'Bianchi Spa', 1)");
    form.EseguiQuery("INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodConto) VALUES (2, '2.001')");
    NomeProdotto = "Corvella";
    RegistroFinestre::azzera();
    QStringList aperte; // the party windows the main window opened
    RegistroFinestre::registra("AnagraficaFornitori", [&aperte] {
        aperte << "fornitori";
        return new AnagraficaFornitori(objForm());
    });
    RegistroFinestre::registra("AnagraficaClienti", [&aperte] {
        aperte << "clienti";
        return new AnagraficaClienti(objForm());
    });

    auto* principale = new Principale();
    principale->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(principale));
    const auto doppioClic = [principale](const QString& chiave) {
        QTreeWidgetItem* n = principale->Nodo(chiave);
        ASSERT_NE(n, nullptr);
        n->parent()->setExpanded(true);
        QTreeWidget* albero = principale->TreeView1;
        albero->scrollToItem(n);
        const QRect r = albero->visualItemRect(n);
        QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(albero->viewport(), Qt::LeftButton, {}, r.center());
    };
    // The heading and the names of the list shown below it.
    const auto schermo = [principale] {
        QStringList v{principale->Text1->text()};
        if (principale->Fg1->isVisible()) {
            const int c = principale->Fg1->ColIndex("RagioneSociale");
            for (int r = 1; r < principale->Fg1->Rows(); ++r)
                v << principale->Fg1->TextMatrix(r, c);
        }
        return v.join(" | ");
    };
    const auto elimina = [principale] {
        QWidget* b = principale->ActiveBar22->widgetForAction(&principale->ActiveBar22->Tools(2));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    };
    const char* const parti = "SELECT COUNT(*) AS n FROM TAB_Anagrafiche";
    const QString clienti = "Anagrafica clienti | Rossi Srl";

    doppioClic("AnaCli");
    EXPECT_EQ(schermo(), clienti);
    server.ferma();
    {
        QList<Messaggi::Richiesta> detti;
        QStringList durante; // what the main window shows while each message is up
        Messaggi::impostaGestore([&](const Messaggi::Richiesta& r) {
            detti << r;
            durante << schermo();
            return int(Messaggi::OK);
        });
        doppioClic("AnaFor");
        ripristinaGestoreProva();
        ASSERT_EQ(detti.size(), 1) << testi(detti);
        EXPECT_EQ(detti[0].intestazione, "Il server PostgreSQL non risponde:");
        EXPECT_EQ(detti[0].titolo, "Corvella");
        EXPECT_EQ(durante, QStringList{clienti});
    }
    EXPECT_EQ(schermo(), clienti);
    EXPECT_EQ(principale->OpzioneAttiva, "Anagrafica clienti");

    ASSERT_TRUE(server.avvia());
    {
        // The customers' window asks its question about Rossi; declined, nothing goes.
        RisposteProva r({Messaggi::Annulla});
        principale->Fg1->setRow(1);
        elimina();
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
    }
    EXPECT_EQ(aperte, QStringList{"clienti"});
    EXPECT_EQ(form.GetTesto(parti, "n"), "2");
    {
        RisposteProva r;
        doppioClic("AnaFor");
        EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
    }
    EXPECT_EQ(schermo(), "Anagrafica fornitori | Bianchi Spa");

    delete principale;
    for (const char* nome : {"AnagraficaClienti", "AnagraficaFornitori"})
        delete RegistroFinestre::aperta(nome);
    RegistroFinestre::azzera();
    chiudiAzienda(p);
}

// The server goes away while a document is read, between its head and its rows ("Precedente"
// waits on the rows): one plain message; the head read without its rows is never saved over the
// stored invoice: once the server is back, "Modifica" reads the invoice again whole first, and the
// save stores it as it was.
TEST_F(ServerFermato, UnDocumentoLettoInParteNonSiPuoSalvareComeMostrato) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    auto* f = fatturaDaSalvare(form, p);
    f->show();
    const auto salva = [f] {
        RisposteProva r;
        clicca(f, 3);
        for (const auto& m : r.richieste)
            ADD_FAILURE() << m.testo.toStdString();
    };
    salva();
    const QVariant prima = f->ID;
    // A second invoice in the same window.
    clicca(f, 0);
    Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
    f->findChild<QPushButton*>("Command1")->click();
    Browser::impostaAzioneModale({});
    for (const auto& [colonna, valore] : {std::pair{"Descrizione", "Manutenzione"},
                                          {"CodIVA", "22"},
                                          {"Qta", "1"},
                                          {"ValoreUnitario", "50"},
                                          {"Imponibile", "50"},
                                          {"Imposta", "11"},
                                          {"Totale", "61"}})
        f->Fg1->setTextMatrix(1, f->Fg1->ColIndex(colonna), valore);
    f->Totali();
    salva();
    ASSERT_NE(f->ID, prima);
    const QString righe = "SELECT COUNT(*) AS n FROM VEN_Rows WHERE IDDoc = :id";
    const QString imponibile = "SELECT TotImponibile FROM VEN_Head WHERE IDDoc = :id";
    const QString righePrima = form.GetTesto(righe, "n", {{"id", prima}});
    const QString imponibilePrima = form.GetTesto(imponibile, "TotImponibile", {{"id", prima}});

    trattieni(p, {"BEGIN", "LOCK TABLE VEN_Rows IN ACCESS EXCLUSIVE MODE"});
    {
        ArrestoInAttesa arresto(server, p);
        RisposteProva r({Messaggi::OK});
        clicca(f, 7);
        EXPECT_TRUE(arresto.fermato());
        ASSERT_EQ(avvisi(r.richieste).size(), 1) << testi(r.richieste);
        EXPECT_EQ(r.richieste[0].intestazione, "Il server PostgreSQL non risponde:");
    }
    ASSERT_TRUE(server.avvia());
    // The window holds the head it read without its rows: its edit starts from the invoice read
    // again, rows and all, and the save stores nothing of what it did not read.
    {
        RisposteProva r;
        clicca(f, 1);
        EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
        ASSERT_TRUE(f->inModifica());
        EXPECT_EQ(QString::number(f->Fg1->Rows() - 1), form.GetTesto(righe, "n", {{"id", f->ID}}));
        clicca(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
        EXPECT_FALSE(f->inModifica());
    }
    EXPECT_EQ(form.GetTesto(righe, "n", {{"id", prima}}), righePrima);
    EXPECT_EQ(form.GetTesto(imponibile, "TotImponibile", {{"id", prima}}), imponibilePrima);
    delete f;
    chiudiAzienda(p);
}

