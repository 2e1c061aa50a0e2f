// "Salva" of a stored 500-row invoice edited again through the invoice window, in a company of
// 10,000 stored invoices (5 rows each, a stock movement of 5 rows each): "Modifica" then "Salva"
// with nothing changed, and "Modifica", two row notes changed through F12, then "Salva". The
// invoice carries a note on ten of its rows. Only the press of "Salva" is timed (its save and
// the window's reload); printed as medians of 41 presses, the first ones left out (statements
// prepared), in elapsed time and in this process's processor time (all of SQLite's work; on
// PostgreSQL the server's is not in it). Engines: SQLite always; PostgreSQL when QUINTARIS_TEST_PG
// names a server, as for the tests.
//
// Usage: bench_risalvataggio [documents] [presses] (default 10000 and 41).

#include "AiutoBench.h"
#include "Browser.h"
#include "CreazioneDatabase.h"
#include "DescrizioneSpec.h"
#include "Dialetto.h"
#include "DocumentiVendita.h"
#include "EditorDocumento.h"
#include "FattureEmesse/FattureEmesse.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ImportazioneRighe.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "Sql.h"
#include "Transazione.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

constexpr int Righe = 500;
int g_volte = 41;
constexpr int Scartate = 3;

QStringList g_errori;

// Customers, items and `fatture` invoices over ten years, footer and 5 rows each, each with its
// "VEND" movement of 5 rows (the movement's date on its rows where the table has it, as the
// postings write it); the key counters past them.
void genera(const ParametriConnessione& p, Motore m, int fatture) {
    QSqlDatabase db = Connessioni::apri(p);
    const bool sqlite = m == Motore::SQLite;
    const QString giorno = sqlite ? QStringLiteral("date('2016-12-01', '+' || ((%1) * 3650 / %2) || ' days')")
                                  : QStringLiteral("(DATE '2016-12-01' + ((%1) * 3650 / %2))");
    const QString data = giorno.arg(QStringLiteral("i")).arg(fatture);
    const QString numero =
        sqlite ? QStringLiteral("printf('%06d', i)") : QStringLiteral("lpad(i::text, 6, '0')");
    const bool conData = Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("DataMov"));
    Transazione t(p);
    for (const char* s :
         {"INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
          "TipoGestioneIva) VALUES ('RD', 'Rimessa diretta', 1, 0, 0)",
          "INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
          "IDTipologiaPagamento) "
          "VALUES ('RD', 1, 0, 0, 2)",
          "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)",
          "UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'",
          "INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('SEDE', 'Sede', 1)",
          "INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, TipoArticolo, NoMovMag) VALUES ('ART1', 'Uno', "
          "1, 0)",
          "INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, TipoArticolo, NoMovMag) VALUES ('ART2', 'Due', "
          "1, 0)"})
        Sql::esegui(db, QString::fromLatin1(s));
    AiutoBench::fattureVendita(db, m, fatture, data, numero);
    const Parametri righe{{QStringLiteral("quante"), fatture * 5}};
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, ValUnit, "
                       "CodIVA, ImpRiga, Imposta, Totale, LinkDocRow%1) ")
                .arg(conData ? QStringLiteral(", DataMov") : QString()) +
            AiutoBench::numeri(m).arg(
                QStringLiteral("(i - 1) / 5 + 1, (i - 1) % 5 + 1, CASE WHEN i % 2 = 0 THEN "
                               "'ART1' ELSE 'ART2' END, 'Riga', 'PZ', 1, 100, '22', 100, 22, 122, "
                               "(i - 1) / 5 + 1%1")
                    .arg(conData ? QStringLiteral(", ") +
                                       giorno.arg(QStringLiteral("((i - 1) / 5 + 1)")).arg(fatture)
                                 : QString())),
        righe);
    Sql::esegui(db, QStringLiteral("INSERT INTO TAB_Numerazioni (Anno, \"4_FattureEmesse\") VALUES (:a, :n)"),
                {{QStringLiteral("a"), QDate::currentDate().year()}, {QStringLiteral("n"), fatture}});
    AiutoBench::chiaviDopoGenerazione(db, QStringLiteral("VEN_Head"));
    t.conferma();
    AiutoBench::dopoGenerazione(db, m);
}

void premi(FinestraRecord& f, int strumento) {
    f.ActiveBar21->Tools(strumento).trigger();
}

using AiutoBench::mediana;
using AiutoBench::ms;

// A new invoice of 500 rows (the first customer, ART1 and ART2 alternating, VAT 22), saved.
qlonglong salvaNuova(EditorDocumento& f) {
    premi(f, 0);
    Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
    f.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    Browser::impostaAzioneModale({});
    FlexGrid* g = f.Fg1;
    const QString conto = g->TextMatrix(1, g->ColIndex(QStringLiteral("CodConto")));
    const auto valori = [&](int nr) {
        return ImportazioneRighe::RigaGriglia{
            {QStringLiteral("Tipo"), 1},
            {QStringLiteral("Articolo"), nr % 2 ? "ART1" : "ART2"},
            {QStringLiteral("Descrizione"), QStringLiteral("Riga %1").arg(nr)},
            {QStringLiteral("UnMis"), QStringLiteral("PZ")},
            {QStringLiteral("Qta"), 1},
            {QStringLiteral("ValoreUnitario"), 100},
            {QStringLiteral("CodIVA"), QStringLiteral("22")},
            {QStringLiteral("CodConto"), conto},
            {QStringLiteral("Imponibile"), 100},
            {QStringLiteral("Imposta"), 22},
            {QStringLiteral("Totale"), 122},
            {QStringLiteral("FattoreConversione"), 1}};
    };
    for (const auto& [chiave, v] : valori(1))
        g->setValueMatrix(1, g->ColIndex(chiave), v);
    QList<ImportazioneRighe::RigaGriglia> righe;
    for (int nr = 2; nr <= Righe; ++nr)
        righe << valori(nr);
    ImportazioneRighe::aggiungiRighe(g, righe);
    f.Totali();
    premi(f, 3);
    if (f.inModifica())
        g_errori << QStringLiteral("the new invoice was not saved");
    return DocumentiVendita::chiave(f.ID);
}

// F12 on the item cell of grid row `riga`, the text typed over the note and confirmed with "OK".
void cambiaNota(EditorDocumento& f, int riga, const QString& testo) {
    DescrizioneSpec::impostaAzioneModale([&](DescrizioneSpec& d) {
        QTest::keyClick(d.Text1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d.Text1, testo);
        d.Command1->click();
    });
    f.Fg1->setRow(riga);
    f.Fg1->setCol(f.Fg1->ColIndex(QStringLiteral("Articolo")));
    QTest::keyClick(f.Fg1, Qt::Key_F12);
    QCoreApplication::processEvents();
    DescrizioneSpec::impostaAzioneModale({});
}

QString nota(const QSqlDatabase& db, qlonglong id, int riga) {
    QSqlQuery q =
        Sql::esegui(db,
                    QStringLiteral("SELECT NoteArticoli FROM Note WHERE IDDoc = :id AND IDRiga = :r AND "
                                   "TipoTab = 1"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("r"), riga}});
    return q.next() ? q.value(0).toString() : QString();
}

void misura(Motore m, const char* nome, int fatture) {
    const ParametriConnessione p = AiutoBench::parametri(
        m, QStringLiteral("bench_risalva_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
    CreazioneDatabase::crea(p);
    genera(p, m, fatture);
    objForm().impostaParametri(p);
    objTab().impostaParametri(p);
    const QSqlDatabase db = Connessioni::apri(p);
    auto* f = new FattureEmesse(objForm());
    f->ID = fatture / 2;
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{QStringLiteral("ID"), fatture / 2}});
    const qlonglong id = salvaNuova(*f);
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) SELECT IDDoc, IDRiga, 1, "
                       "'Testo esteso della riga' FROM VEN_Rows WHERE IDDoc = :id AND IDRiga % 50 = 7"),
        {{QStringLiteral("id"), id}});
    f->ID = id;
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{QStringLiteral("ID"), id}});

    // "Salva" pressed: elapsed and processor milliseconds.
    const auto salva = [f] {
        QElapsedTimer t;
        const std::clock_t c = std::clock();
        t.start();
        premi(*f, 3);
        return std::pair{ms(t), (std::clock() - c) * 1000.0 / CLOCKS_PER_SEC};
    };
    QVector<double> invariata, conNote, cpuInvariata, cpuConNote;
    for (int i = 0; i < g_volte + Scartate; ++i) {
        premi(*f, 1);
        const auto [tempo, cpu] = salva();
        if (f->inModifica())
            g_errori << QStringLiteral("the unchanged invoice was not saved");
        if (i >= Scartate) {
            invariata << tempo;
            cpuInvariata << cpu;
        }

        premi(*f, 1);
        const QString a = QStringLiteral("Nota A %1"), b = QStringLiteral("Nota B %1");
        cambiaNota(*f, 7, a.arg(i));
        cambiaNota(*f, 57, b.arg(i));
        const auto [tempoNote, cpuNote] = salva();
        if (f->inModifica() || nota(db, id, 7) != a.arg(i) || nota(db, id, 57) != b.arg(i))
            g_errori << QStringLiteral("the notes were not saved");
        if (i >= Scartate) {
            conNote << tempoNote;
            cpuConNote << cpuNote;
        }
    }
    std::printf("%s: risalvataggio invariato %.2f ms (processore %.2f); con due note cambiate %.2f ms "
                "(processore %.2f) (mediane di %d, %d fatture)\n",
                nome, mediana(invariata), mediana(cpuInvariata), mediana(conNote), mediana(cpuConNote),
                g_volte, fatture);
    std::fflush(stdout);
    f->close();
    delete f;
    Connessioni::chiudiTutte();
    AiutoBench::eliminaDatabase({{m, p}});
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    Messaggi::impostaGestore([](const Messaggi::Richiesta& r) {
        if (r.tipo == Messaggi::Tipo::Box || r.testo.contains(QLatin1String("Error")))
            g_errori << r.testo;
        return int(Messaggi::OK);
    });
    const int fatture = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    if (argc > 2)
        g_volte = QString::fromLocal8Bit(argv[2]).toInt();
    for (const auto& [m, nome] : AiutoBench::motori())
        misura(m, nome, fatture);
    for (const QString& e : std::as_const(g_errori))
        std::fprintf(stderr, "%s\n", qPrintable(e));
    return g_errori.isEmpty() ? 0 : 1;
}
