// The invoice window at two company sizes, 10,000 and 200,000 stored invoices (5 rows each, a
// stock movement of 5 rows each), on each engine, through the real window:
// - "Salva" of a new 500-row invoice (customer picked, rows in the grid, every posting), four
//   times; beside the same writes done raw (head, footer, 500 VEN_Rows, stock head and 500
//   MAG_Rows, journal, instalment; prepared statements; one transaction);
// - "Annulla" of an edit (of an invoice whose rows have long texts), "Successivo" and "Precedente"
//   from an invoice in the middle, each step beside the minimal reads of a step done by hand (the
//   keyset query for the neighbour, its head and footer with every description the window shows in
//   one joined read, its rows; statements prepared once); the same from a received invoice in the
//   middle;
// - the peak memory of the process that saved the four invoices;
// - 500 rows written through the grid's recordset (batch) beside the raw prepared insert;
// - the first list of the session, asked for at once after the main window is up (its list
//   connection still reading the catalog), beside a warm open;
// - a grid bound to the 200,000-row list scrolled to its end beside the engine reading every row;
// - "Salva" of a new 500-row transfer delivery note (out of one warehouse, into another: two
//   movements of 500 rows each), four times, with as many stored delivery notes as invoices
//   (5 rows and a movement each); beside the same writes done raw (head, footer, 500 VEN_Rows,
//   two stock heads and 1,000 MAG_Rows; prepared statements; one transaction).
// - "Duplica" then "Salva" of a stored 500-row offer, four times, with as many stored offers as
//   invoices (5 rows each); beside the raw read of its rows plus the raw prepared insert of the
//   rows read (every column bound), in one transaction.
// - "Salva" of a new 500-row received credit note (supplier picked, its number typed, every
//   posting: stock out, journal, the credit instalment), four times, with as many stored
//   received credit notes as invoices (5 rows and a movement each); beside the same writes done
//   raw (head, footer, 500 ACQ_Rows, stock head and 500 MAG_Rows, journal, instalment).
// - "Salva" of a new 500-row received invoice over 500 distinct items, four times, with as many
//   stored received invoices as invoices (5 rows, an "ACQ" movement, an "FR" entry and two
//   supplier instalments each); beside the same writes done raw (head, footer, 500 ACQ_Rows, the
//   stock head and 500 MAG_Rows, journal head and line, two instalments, the last supplier and the
//   500 items' standard costs; prepared statements; one transaction).
// Each size runs in a process of its own (the data generated first by another one), so peak
// memory is the window's. Bars: "Successivo" of the invoice and of the received invoice within 3
// times the minimal reads of its step; at 200,000 "Salva" (of every window), "Annulla" and
// "Successivo" within 1.2 times the 10,000 figure, "Annulla" on PostgreSQL within 2 times SQLite's
// at the same size, "Salva" (of both) within 3 times the raw writes, peak memory within 1.2 times;
// the received invoice's "Salva" within 1.2 times across the sizes and 3
// times its raw writes; the offer's "Duplica" and "Salva" within 1.2 times across the sizes and 3
// times the raw read and insert; on PostgreSQL rows through the recordset within 1.5 times raw
// and the first list within 2 times warm; with 200,000 invoices scrolling within 2 times the
// engine. Repeated times are medians, so another program's burst on a shared machine does not
// decide a figure. PostgreSQL when QUINTARIS_TEST_PG names a server, as for the tests.
//
// - "Elimina" of 30 stored invoices through the window, beside the same deletes done raw (the two
//   refusals' reads, then head, footer, rows, instalments, notes and stock movement by key, in one
//   transaction; prepared statements).
// Bars for "Elimina": within 1.2 times across the sizes and 3 times the raw deletes.
//
// - "Modifica" of a stored 500-row invoice with a long text on each row (the window shows it, then
//   "Modifica"; "Annulla" between two, untimed), 30 times: when nothing changed since the window read
//   it, and when another window saved it meanwhile (its head written raw with the next version, as
//   a save leaves it). Information: compared side by side with an earlier build of this program.
//
// - "--salva-annulla": the invoice's "Salva" and "Annulla" alone;
// - "--apertura": the company's opening, once it is up to date (as after its first login): the
//   login window's "Conferma" (connection, update check) until the main window has painted, 5
//   times after the process's first opening (printed apart);
// - "--backup": "Backup database ditta" of the company (AmministrazioneDatabase::backup; on
//   PostgreSQL pg_dump), once. Information: compared side by side with an earlier build
//   (bench/affiancati.sh), which runs the parts on one generated company with the options
//   "--genera pg|sqlite N" and "--finestra pg|sqlite DATABASE N [part | --prepara]".
//
// Usage: bench_finestra_documento [scales...] [--elimina | --modifica | --salva-annulla |
// --apertura | --backup] (default 10000 200000; --elimina: the deletes alone; --modifica:
// "Modifica" alone; the others as above).

#include "AiutoBench.h"
#include "AperturaBackup.h"
#include "Browser.h"
#include "ContatoriChiavi.h"
#include "CreazioneDatabase.h"
#include "DDTEmessi/DDTEmessi.h"
#include "DocumentiVendita.h"
#include "EditorDocumento.h"
#include "ElencoPaginato.h"
#include "FattureEmesse/FattureEmesse.h"
#include "FattureRicevute/FattureRicevute.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ImportazioneRighe.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "NoteCreditoRicevute/NoteCreditoRicevute.h"
#include "Offerte/Offerte.h"
#include "Principale.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "Recordset.h"
#include "Sql.h"
#include "Transazione.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

namespace {

constexpr int Righe = 500;

// As many received credit notes of supplier 1 as invoices (purchase keys after n), footer and 5
// rows each, each with its "NCR" movement (movement keys after 7 n, clear of the sales ones).
void generaNoteRicevute(const QSqlDatabase& db, Motore m, int note) {
    const bool sqlite = m == Motore::SQLite;
    const QString data = (sqlite ? QStringLiteral("date('2016-12-01', '+' || (i * 3650 / %1) || ' days')")
                                 : QStringLiteral("(DATE '2016-12-01' + (i * 3650 / %1))"))
                             .arg(note);
    const QString numero = sqlite ? QStringLiteral("'NC/' || i") : QStringLiteral("'NC/' || i::text");
    const Parametri teste{{QStringLiteral("quante"), note}, {QStringLiteral("base"), note}},
        righe{{QStringLiteral("quante"), note * 5}, {QStringLiteral("base"), note}};
    const Parametri movimenti{{QStringLiteral("quante"), note}, {QStringLiteral("base"), 7 * note}, {QStringLiteral("doc"), note}};
    const Parametri righeMovimenti{{QStringLiteral("quante"), note * 5}, {QStringLiteral("base"), 7 * note}, {QStringLiteral("doc"), note}};
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, "
                       "NumeroDocumento, CodPagamento, CodDep, TotImponibile, TotImposta, TotDocumento) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral(":base + i, 25, 5001, %1, %2, 'RB60', 'SEDE', 500, -110, 610")
                    .arg(data, numero)),
        teste);
    Sql::esegui(db,
                QStringLiteral("INSERT INTO ACQ_Footer (IDDoc, CodIVA1) ") +
                    AiutoBench::numeri(m).arg(QStringLiteral(":base + i, '22'")),
                teste);
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, "
                       "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale, TipoDocumento) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral(":base + (i - 1) / 5 + 1, (i - 1) % 5 + 1, 1, 'ART1', 'Riga', 'PZ', 1, "
                               "100, '22', '2.001', 100, 22, 122, 25")),
        righe);
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, IDAnagrafica, "
                       "IDDoc, TipoCliFor) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral(":base + i, 'NCR', 'SEDE', %1, %2, 5001, :doc + i, 2").arg(data, numero)),
        movimenti);
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, ValUnit, "
                       "CodIVA, ImpRiga, Imposta, Totale, LinkDocRow) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral(":base + (i - 1) / 5 + 1, (i - 1) % 5 + 1, 'ART1', 'Riga', 'PZ', 1, "
                               "100, '22', 100, 22, 122, :doc + (i - 1) / 5 + 1")),
        righeMovimenti);
}

// The purchase side, in the generation's transaction: suppliers 5001-5200 on terms RB60 (30 and
// 60 days, month end), 5,000 items "ACQ00001"..., and `fatture` received invoices (keys 1..n)
// over ten years (`data`: the date of document %1 of %2), each with footer, 5 rows, its "ACQ"
// movement of 5 rows (keys after `baseMovimenti`), its "FR" entry and two supplier instalments.
void generaRicevute(const QSqlDatabase& db, Motore m, int fatture, const QString& data, qlonglong baseMovimenti) {
    const bool sqlite = m == Motore::SQLite;
    const auto codice = [sqlite](const QString& n) {
        return sqlite ? QStringLiteral("printf('ACQ%05d', %1)").arg(n)
                      : QStringLiteral("('ACQ' || lpad((%1)::text, 5, '0'))").arg(n);
    };
    const QString doc = QStringLiteral("((i - 1) / 5 + 1)"), rata = QStringLiteral("((i - 1) / 2 + 1)");
    const QString articoloRiga = codice(QStringLiteral("1 + i % 5000"));
    for (const char* s :
         {"INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
          "TipoGestioneIva) VALUES ('RB60', 'Ri.Ba. 30/60', 2, 0, 0) ON CONFLICT DO NOTHING",
          "INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, IDTipologiaPagamento) "
          "VALUES ('RB60', 1, 30, 1, 4), ('RB60', 2, 60, 1, 4) ON CONFLICT DO NOTHING"})
        Sql::esegui(db, QString::fromLatin1(s));
    const Parametri fornitori{{QStringLiteral("quante"), 200}}, articoli{{QStringLiteral("quante"), 5000}},
        teste{{QStringLiteral("quante"), fatture}, {QStringLiteral("base"), baseMovimenti}},
        righe{{QStringLiteral("quante"), fatture * 5}, {QStringLiteral("base"), baseMovimenti}},
        rate{{QStringLiteral("quante"), fatture * 2}};
    const QString dataDoc = data.arg(QStringLiteral("i")).arg(fatture);
    const QString fornitore = QStringLiteral("5001 + i % 200");
    const QStringList istruzioni{
        QStringLiteral(
            "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore, FineValidita) ") +
            AiutoBench::numeri(m).arg(QStringLiteral("5000 + i, 'Fornitore ' || i, 1, 0")),
        QStringLiteral("INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodPagamento) ") +
            AiutoBench::numeri(m).arg(QStringLiteral("5000 + i, 'RB60'")),
        QStringLiteral(
            "INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, TipoArticolo, CodIVA, CodUnMisBase, "
            "CostoStandard, NoMovMag, FuoriProduzione) ") +
            AiutoBench::numeri(m).arg(codice(QStringLiteral("i")) +
                                      QStringLiteral(", 'Articolo ' || i, 1, '22', 'PZ', 10, 0, 0")),
        QStringLiteral(
            "INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, CodDep, TotImponibile, TotImposta, TotDocumento, TotDaPagare) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral("i, 13, %1, %2, 'F-' || i, 'RB60', 'SEDE', 500, 110, 610, 610")
                    .arg(fornitore, dataDoc)),
        QStringLiteral("INSERT INTO ACQ_Footer (IDDoc, SpeseIncasso, CodIVA1, Imponibile1, Aliquota1) ") +
            AiutoBench::numeri(m).arg(QStringLiteral("i, 0, '22', 500, 110")),
        QStringLiteral(
            "INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, "
            "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale, TipoDocumento, LinkDocHead, "
            "LinkDocRow, QtaFatturata) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral("%1, (i - 1) % 5 + 1, 1, %2, 'Riga', 'PZ', 1, 100, '22', '2.001', 100, 22, "
                               "122, 13, 0, 0, 0")
                    .arg(doc, articoloRiga)),
        QStringLiteral(
            "INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, Totale, IDAnagrafica, "
            "IDDoc, TipoCliFor) ") +
            AiutoBench::numeri(m).arg(QStringLiteral(":base + i, 'ACQ', 'SEDE', %1, 'F-' || i, 610, %2, i, 2")
                                          .arg(dataDoc, fornitore)),
        QStringLiteral(
            "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, ValUnit, CodIVA, "
            "ImpRiga, Imposta, Totale, LinkDocRow) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral(":base + %1, (i - 1) % 5 + 1, %2, 'Riga', 'PZ', 1, 100, '22', 100, 22, "
                               "122, %1")
                    .arg(doc, articoloRiga)),
        QStringLiteral(
            "INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataDocumento, NumeroDocumento, "
            "Protocollo, Commento, Riferimento, TipoCliFor, TotImponibile, TotImposta, TotDocumento, "
            "IDDoc) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral("i, 'FR', %1, 'F-' || i, '0', '', '', 2, 500, 110, 610, i").arg(dataDoc)),
        QStringLiteral("INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, Descrizione, CodConto, ImportoDare, "
                       "ImportoAvere, Annotazioni, IDCliFor, IDPrimaNota) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral("1, 2, 'Fornitore', '2.001', 0, 610, '', %1, i").arg(fornitore)),
        QStringLiteral(
            "INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NumeroDocumento, "
            "DataDoc, NrRata, DataScadenza, IDTipologiaPagamento, ImportoDare, ImportoAvere) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral("i, 2, 5001 + %1 % 200, %1, 'F-' || %1, %2, (i - 1) % 2 + 1, %2, 4, 0, 305")
                    .arg(rata, data.arg(rata).arg(fatture))),
    };
    const QList<const Parametri*> valori{&fornitori, &fornitori, &articoli, &teste, &teste, &righe,
                                         &teste,     &righe,     &teste,    &teste, &rate};
    for (int i = 0; i < istruzioni.size(); ++i) {
        // Only the statements naming :base bind it.
        Parametri v = *valori[i];
        if (!istruzioni[i].contains(QLatin1String(":base")))
            v.remove(QStringLiteral("base"));
        Sql::esegui(db, istruzioni[i], v);
    }
    ContatoriChiavi::prendi(db, QStringLiteral("ACQ_Head"), QStringLiteral("IDDoc"));
}

// Set-based generation in one transaction: parties, invoices over ten years with footer and 5
// rows each, their stock movements with 5 rows each.
void genera(const ParametriConnessione& p, Motore m, int fatture) {
    QSqlDatabase db = Connessioni::apri(p);
    const bool sqlite = m == Motore::SQLite;
    const QString data = sqlite ? QStringLiteral("date('2016-12-01', '+' || ((%1) * 3650 / %2) || ' days')")
                                : QStringLiteral("(DATE '2016-12-01' + ((%1) * 3650 / %2))");
    const QString dataFattura = data.arg(QStringLiteral("i")).arg(fatture);
    const QString numero = sqlite ? QStringLiteral("printf('%06d', i)") : QStringLiteral("lpad(i::text, 6, '0')");
    Transazione t(p);
    for (const char* s :
         {"INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
          "TipoGestioneIva) VALUES ('RD', 'Rimessa diretta', 1, 0, 0) ON CONFLICT DO NOTHING",
          "INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, IDTipologiaPagamento) "
          "VALUES ('RD', 1, 0, 0, 2) ON CONFLICT DO NOTHING",
          "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22) ON CONFLICT DO NOTHING",
          "INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, TipoArticolo, NoMovMag) VALUES ('ART1', 'Uno', 1, 0) ON CONFLICT DO NOTHING",
          "INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, TipoArticolo, NoMovMag) VALUES ('ART2', 'Due', 1, 0) ON CONFLICT DO NOTHING"})
        Sql::esegui(db, QString::fromLatin1(s));
    AiutoBench::fattureVendita(db, m, fatture, dataFattura, numero);
    const Parametri righe{{QStringLiteral("quante"), fatture * 5}};
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, ValUnit, "
                       "CodIVA, ImpRiga, Imposta, Totale) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral("(i - 1) / 5 + 1, (i - 1) % 5 + 1, CASE WHEN i % 2 = 0 THEN "
                               "'ART1' ELSE 'ART2' END, 'Riga', 'PZ', -1, 100, '22', 100, 22, 122")),
        righe);
    // As many delivery notes (keys after the invoices'), each with its movement out of 'SEDE'.
    const QString dataDdt = data.arg(QStringLiteral("i")).arg(fatture);
    const Parametri ddt{{QStringLiteral("quante"), fatture}, {QStringLiteral("base"), fatture}};
    const Parametri righeDdt{{QStringLiteral("quante"), fatture * 5}, {QStringLiteral("base"), fatture}};
    Sql::esegui(db, QStringLiteral("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('SEDE', "
                                   "'Sede', 1), ('DEST', 'Esterno', 0) ON CONFLICT DO NOTHING"));
    // Documents of one kind with keys after :base, footer and 5 rows each.
    const auto documenti = [&](int tipo, const Parametri& teste, const Parametri& righeDoc) {
        const QString t = QString::number(tipo);
        Sql::esegui(db,
                    QStringLiteral(
                        "INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, "
                        "NumeroDocumento, CodPagamento, CodDep, TotImponibile, TotImposta, TotDocumento) ") +
                        AiutoBench::numeri(m).arg(
                            QStringLiteral(":base + i, %3, 1 + i % 2000, %1, %2, 'RD', 'SEDE', 500, 110, 610")
                                .arg(dataDdt, numero, t)),
                    teste);
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO VEN_Footer (IDDoc, SpeseIncasso) ") +
                        AiutoBench::numeri(m).arg(QStringLiteral(":base + i, 0")),
                    teste);
        Sql::esegui(db,
                    QStringLiteral(
                        "INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, "
                        "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale, TipoDocumento) ") +
                        AiutoBench::numeri(m).arg(
                            QStringLiteral(":base + (i - 1) / 5 + 1, (i - 1) % 5 + 1, 1, 'ART1', 'Riga', "
                                           "'PZ', 1, 100, '22', '1.001', 100, 22, 122, %1")
                                .arg(t)),
                    righeDoc);
    };
    documenti(3, ddt, righeDdt);
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, IDAnagrafica, "
                       "IDDoc, TipoCliFor) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral(":base + i, 'VEND', 'SEDE', %1, %2, 1 + i % 2000, :base + i, 1")
                    .arg(dataDdt, numero)),
        ddt);
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, ValUnit, "
                       "CodIVA, ImpRiga, Imposta, Totale, LinkDocRow) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral(":base + (i - 1) / 5 + 1, (i - 1) % 5 + 1, 'ART1', 'Riga', 'PZ', 1, "
                               "100, '22', 100, 22, 122, :base + (i - 1) / 5 + 1")),
        righeDdt);
    // As many offers (keys after the delivery notes'), 5 rows each.
    const Parametri offerte{{QStringLiteral("quante"), fatture}, {QStringLiteral("base"), 2 * fatture}};
    const Parametri righeOfferte{{QStringLiteral("quante"), fatture * 5},
                                 {QStringLiteral("base"), 2 * fatture}};
    documenti(1, offerte, righeOfferte);
    generaNoteRicevute(db, m, fatture);
    Sql::esegui(db,
                QStringLiteral("INSERT INTO TAB_Numerazioni (Anno, \"4_FattureEmesse\", \"3_DDTEmessi\", "
                               "\"1_Offerte\") VALUES (:a, :n, :n, :n) ON CONFLICT DO NOTHING"),
                {{QStringLiteral("a"), QDate::currentDate().year()}, {QStringLiteral("n"), fatture}});
    generaRicevute(db, m, fatture, data, 3LL * fatture);
    AiutoBench::chiaviDopoGenerazione(db, QStringLiteral("VEN_Head"));
    t.conferma();
    AiutoBench::dopoGenerazione(db, m);
}

using AiutoBench::mediana;
using AiutoBench::ms;

long piccoMemoriaKB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The document's 500 rows, written raw with one prepared statement.
void scriviRigheGrezze(const QSqlDatabase& db, qlonglong id, int tipoDocumento) {
    QSqlQuery r(db);
    r.prepare(QStringLiteral("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, "
                             "ValoreUnitario, PercSconto1, PercSconto2, CodIVA, CodConto, Imponibile, Imposta, Totale, "
                             "FattoreConversione, LinkDocRow, LinkDocHead, TipoDocumento) VALUES (:id, :nr, 1, 'ART1', "
                             ":descr, 'PZ', 1, 100, 0, 0, '22', '1.001', 100, 22, 122, 1, 0, 0, :tipo)"));
    for (int nr = 1; nr <= Righe; ++nr) {
        r.bindValue(QStringLiteral(":id"), id);
        r.bindValue(QStringLiteral(":nr"), nr);
        r.bindValue(QStringLiteral(":descr"), QStringLiteral("Riga %1").arg(nr));
        r.bindValue(QStringLiteral(":tipo"), tipoDocumento);
        if (!r.exec())
            Sql::lancia(r.lastError());
    }
}

// The 500 rows of each movement of document `id`, written raw with one prepared statement.
void scriviRigheMovimentoGrezze(const QSqlDatabase& db, const QList<qlonglong>& movimenti, qlonglong id) {
    QSqlQuery mr(db);
    mr.prepare(QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, ValUnit, "
                              "PercSconto1, PercSconto2, CodIVA, ImpRiga, Imposta, Totale, LinkDocRow) "
                              "VALUES (:mov, :nr, 'ART1', :descr, 'PZ', 1, 100, 0, 0, '22', 100, 22, 122, :id)"));
    for (qlonglong mov : movimenti)
        for (int nr = 1; nr <= Righe; ++nr) {
            mr.bindValue(QStringLiteral(":mov"), mov);
            mr.bindValue(QStringLiteral(":nr"), nr);
            mr.bindValue(QStringLiteral(":descr"), QStringLiteral("Riga %1").arg(nr));
            mr.bindValue(QStringLiteral(":id"), id);
            if (!mr.exec())
                Sql::lancia(mr.lastError());
        }
}

// The keys of a saved document's postings from the counters, as the save takes them: stock
// movement, journal entry, instalment.
std::tuple<qlonglong, qlonglong, qlonglong> chiaviRegistrazioni(const QSqlDatabase& db) {
    return {ContatoriChiavi::prendi(db, QStringLiteral("MAG_Head"), QStringLiteral("IDMovMag")).first(),
            ContatoriChiavi::prendi(db, QStringLiteral("PrimaNota_Head"), QStringLiteral("IDPrimaNota")).first(),
            ContatoriChiavi::prendi(db, QStringLiteral("Scadenze"), QStringLiteral("IDScadenza")).first()};
}

// The same writes a 500-row invoice's save makes, done raw: prepared statements, one transaction.
// Its keys come from the key counters, as the save's do.
double scritturaGrezza(const ParametriConnessione& p) {
    QSqlDatabase db = Connessioni::apri(p);
    QElapsedTimer t;
    t.start();
    Transazione tr(p);
    const QDate oggi = QDate::currentDate();
    const qlonglong id = ContatoriChiavi::prendi(db, QStringLiteral("VEN_Head"), QStringLiteral("IDDoc")).first();
    const auto [idMag, idPn, idScad] = chiaviRegistrazioni(db);
    Sql::esegui(db,
                QStringLiteral("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                               "CodPagamento, CodDep, TotImponibile, TotImposta, TotDocumento, TotDaPagare) "
                               "VALUES (:id, 4, 1, :d, '999999', 'RD', 'SEDE', 50000, 11000, 61000, 61000)"),
                {{QStringLiteral("id"), id}, {QStringLiteral("d"), oggi}});
    Sql::esegui(db, QStringLiteral("INSERT INTO VEN_Footer (IDDoc, SpeseIncasso, CodIVA1, Imponibile1, Aliquota1) "
                                   "VALUES (:id, 0, '22', 50000, 22)"),
                {{QStringLiteral("id"), id}});
    scriviRigheGrezze(db, id, 4);
    QSqlQuery mr(db);
    Sql::esegui(db, QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, IDAnagrafica, "
                                   "IDDoc, TipoCliFor) VALUES (:mag, 'VEND', 'SEDE', :d, '999999', 1, :id, 1)"),
                {{QStringLiteral("mag"), idMag}, {QStringLiteral("id"), id}, {QStringLiteral("d"), oggi}});
    mr.prepare(QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, ValUnit, "
                              "PercSconto1, PercSconto2, CodIVA, ImpRiga, Imposta, Totale, FattoreConversione, LinkDocRow) "
                              "VALUES (:id, :nr, 'ART1', :descr, 'PZ', -1, 100, 0, 0, '22', 100, 22, 122, 1, :nr)"));
    for (int nr = 1; nr <= Righe; ++nr) {
        mr.bindValue(QStringLiteral(":id"), idMag);
        mr.bindValue(QStringLiteral(":nr"), nr);
        mr.bindValue(QStringLiteral(":descr"), QStringLiteral("Riga %1").arg(nr));
        if (!mr.exec())
            Sql::lancia(mr.lastError());
    }
    Sql::esegui(db, QStringLiteral("INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataRegistrazione, DataDocumento, "
                                   "NumeroDocumento, TipoCliFor, TotImponibile, TotImposta, TotDocumento, IDDoc, "
                                   "IDAnagrafica, CodPagamento) VALUES (:pn, 'FE', :d, :d, '999999', 1, 50000, 11000, "
                                   "61000, :id, 1, 'RD')"),
                {{QStringLiteral("pn"), idPn}, {QStringLiteral("id"), id}, {QStringLiteral("d"), oggi}});
    QSqlQuery c(db);
    c.prepare(QStringLiteral("INSERT INTO PrimaNota_Cont (IDPrimaNota, IDRiga, TipoRiga, CodConto, ImportoDare, "
                             "ImportoAvere, IDCliFor) VALUES (:id, :nr, 1, :conto, :dare, :avere, 1)"));
    const struct {
        const char* conto;
        double dare, avere;
    } conti[] = {{"C1", 61000, 0}, {"1.001", 0, 50000}, {"IVA", 0, 11000}};
    int nr = 0;
    for (const auto& k : conti) {
        c.bindValue(QStringLiteral(":id"), idPn);
        c.bindValue(QStringLiteral(":nr"), ++nr);
        c.bindValue(QStringLiteral(":conto"), QString::fromLatin1(k.conto));
        c.bindValue(QStringLiteral(":dare"), k.dare);
        c.bindValue(QStringLiteral(":avere"), k.avere);
        if (!c.exec())
            Sql::lancia(c.lastError());
    }
    Sql::esegui(db, QStringLiteral("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NumeroDocumento, "
                                   "DataDoc, NrRata, DataScadenza, IDTipologiaPagamento, ImportoDare) VALUES (:scad, 1, 1, "
                                   ":id, '999999', :d, 1, :d, 2, 61000)"),
                {{QStringLiteral("scad"), idScad}, {QStringLiteral("id"), id}, {QStringLiteral("d"), oggi}});
    tr.conferma();
    return ms(t);
}

// The same writes a 500-row transfer delivery note's save makes, done raw: head, footer, rows,
// the two movements with 500 rows each; prepared statements, one transaction, keys from the
// counters.
double scritturaGrezzaDdt(const ParametriConnessione& p) {
    QSqlDatabase db = Connessioni::apri(p);
    QElapsedTimer t;
    t.start();
    Transazione tr(p);
    const QDate oggi = QDate::currentDate();
    const qlonglong id = ContatoriChiavi::prendi(db, QStringLiteral("VEN_Head"), QStringLiteral("IDDoc")).first();
    const QList<qlonglong> mov = ContatoriChiavi::prendi(db, QStringLiteral("MAG_Head"), QStringLiteral("IDMovMag"), 2);
    Sql::esegui(db,
                QStringLiteral("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                               "CodPagamento, CodDep, CodDepDest, TotImponibile, TotImposta, TotDocumento) "
                               "VALUES (:id, 3, 1, :d, '999999', 'RD', 'SEDE', 'DEST', 50000, 11000, 61000)"),
                {{QStringLiteral("id"), id}, {QStringLiteral("d"), oggi}});
    Sql::esegui(db, QStringLiteral("INSERT INTO VEN_Footer (IDDoc, SpeseIncasso, SpeseBolli, TotNumColli, CodIVA1, "
                                   "Imponibile1, Aliquota1) VALUES (:id, 0, 0, 500, '22', 50000, 11000)"),
                {{QStringLiteral("id"), id}});
    scriviRigheGrezze(db, id, 3);
    const std::pair<const char*, const char*> movimenti[] = {{"SCAR", "SEDE"}, {"CAR", "DEST"}};
    for (int i = 0; i < 2; ++i) {
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, Totale, "
                                   "IDAnagrafica, IDDoc, TipoCliFor) VALUES (:mag, :c, :dep, :d, '999999', 61000, 1, "
                                   ":id, 1)"),
                    {{QStringLiteral("mag"), mov[i]},
                     {QStringLiteral("c"), QString::fromLatin1(movimenti[i].first)},
                     {QStringLiteral("dep"), QString::fromLatin1(movimenti[i].second)},
                     {QStringLiteral("id"), id},
                     {QStringLiteral("d"), oggi}});
    }
    scriviRigheMovimentoGrezze(db, mov, id);
    tr.conferma();
    return ms(t);
}

// The same writes a 500-row received credit note's save makes, done raw: head, footer (codes
// only), 500 ACQ_Rows, the "NCR" movement with 500 rows, the journal entry and its line, the
// credit instalment; prepared statements, one transaction, keys from the counters.
double scritturaGrezzaNotaRicevuta(const ParametriConnessione& p) {
    QSqlDatabase db = Connessioni::apri(p);
    QElapsedTimer t;
    t.start();
    Transazione tr(p);
    const QDate oggi = QDate::currentDate();
    const qlonglong id = ContatoriChiavi::prendi(db, QStringLiteral("ACQ_Head"), QStringLiteral("IDDoc")).first();
    const auto [idMag, idPn, idScad] = chiaviRegistrazioni(db);
    const Parametri chiave{{QStringLiteral("id"), id}, {QStringLiteral("d"), oggi}};
    Sql::esegui(db,
                QStringLiteral("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                               "CodPagamento, CodDep, TotImponibile, TotImposta, TotDocumento) "
                               "VALUES (:id, 25, 5001, :d, 'GREZZA', 'RB60', 'SEDE', 50000, -11000, 61000)"),
                chiave);
    Sql::esegui(db, QStringLiteral("INSERT INTO ACQ_Footer (IDDoc, CodIVA1) VALUES (:id, '22')"),
                {{QStringLiteral("id"), id}});
    QSqlQuery r(db);
    r.prepare(QStringLiteral("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, "
                             "ValoreUnitario, PercSconto1, PercSconto2, CodIVA, CodConto, Imponibile, Imposta, Totale, "
                             "FattoreConversione, LinkDocRow, LinkDocHead, TipoDocumento) VALUES (:id, :nr, 1, 'ART1', "
                             ":descr, 'PZ', 1, 100, 0, 0, '22', '2.001', 100, 22, 122, 1, 0, 0, 25)"));
    for (int nr = 1; nr <= Righe; ++nr) {
        r.bindValue(QStringLiteral(":id"), id);
        r.bindValue(QStringLiteral(":nr"), nr);
        r.bindValue(QStringLiteral(":descr"), QStringLiteral("Riga %1").arg(nr));
        if (!r.exec())
            Sql::lancia(r.lastError());
    }
    Sql::esegui(db, QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, Totale, "
                                   "IDAnagrafica, IDDoc, TipoCliFor) VALUES (:mag, 'NCR', 'SEDE', :d, 'GREZZA', 61000, 5001, "
                                   ":id, 2)"),
                {{QStringLiteral("mag"), idMag}, {QStringLiteral("id"), id}, {QStringLiteral("d"), oggi}});
    scriviRigheMovimentoGrezze(db, {idMag}, id);
    Sql::esegui(db, QStringLiteral("INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataDocumento, NumeroDocumento, "
                                   "Protocollo, TipoCliFor, TotImponibile, TotImposta, TotDocumento, IDDoc) VALUES "
                                   "(:pn, 'NR', :d, 'GREZZA', '0', 2, 50000, 11000, 61000, :id)"),
                {{QStringLiteral("pn"), idPn}, {QStringLiteral("id"), id}, {QStringLiteral("d"), oggi}});
    Sql::esegui(db, QStringLiteral("INSERT INTO PrimaNota_Cont (IDPrimaNota, IDRiga, TipoRiga, Descrizione, CodConto, "
                                   "ImportoDare, ImportoAvere, IDCliFor) VALUES (:pn, 1, 2, 'Fornitore 1', '2.001', 0, "
                                   "61000, 5001)"),
                {{QStringLiteral("pn"), idPn}});
    Sql::esegui(db, QStringLiteral("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NumeroDocumento, "
                                   "DataDoc, NrRata, DataScadenza, IDTipologiaPagamento, ImportoAvere, Annotazioni) "
                                   "VALUES (:scad, 2, 5001, :id, 'GREZZA', :d, 1, :d, 2, -61000, 'Nota Credito Ricevuta')"),
                {{QStringLiteral("scad"), idScad}, {QStringLiteral("id"), id}, {QStringLiteral("d"), oggi}});
    tr.conferma();
    return ms(t);
}

void premi(FinestraRecord& f, int strumento) { f.ActiveBar21->Tools(strumento).trigger(); }

// A new invoice of 500 rows in the window, up to "Salva" (not pressed).
using ImportazioneRighe::RigaGriglia;

// The document's 500 rows in the grid (`articolo` of each row number, `qta` x `prezzo`, VAT 22,
// the row account of the kind), then its totals.
void riempiRighe(EditorDocumento& f, const std::function<QString(int)>& articolo, int qta, int prezzo) {
    FlexGrid* g = f.Fg1;
    const QString conto = g->TextMatrix(1, g->ColIndex(QStringLiteral("CodConto")));
    auto valori = [&](int nr) {
        return RigaGriglia{{QStringLiteral("Tipo"), 1},
                           {QStringLiteral("Articolo"), articolo(nr)},
                           {QStringLiteral("Descrizione"), QStringLiteral("Riga %1").arg(nr)},
                           {QStringLiteral("UnMis"), QStringLiteral("PZ")},
                           {QStringLiteral("Qta"), qta},
                           {QStringLiteral("ValoreUnitario"), prezzo},
                           {QStringLiteral("CodIVA"), QStringLiteral("22")},
                           {QStringLiteral("CodConto"), conto},
                           {QStringLiteral("Imponibile"), qta * prezzo},
                           {QStringLiteral("Imposta"), qta * prezzo * 22 / 100.0},
                           {QStringLiteral("Totale"), qta * prezzo * 122 / 100.0},
                           {QStringLiteral("FattoreConversione"), 1}};
    };
    for (const auto& [chiave, v] : valori(1))
        g->setValueMatrix(1, g->ColIndex(chiave), v);
    QList<RigaGriglia> righe;
    for (int nr = 2; nr <= Righe; ++nr)
        righe << valori(nr);
    ImportazioneRighe::aggiungiRighe(g, righe);
    f.Totali();
}

// A new delivery note of 500 rows moving its goods from 'SEDE' into 'DEST', up to "Salva".
void preparaFattura(EditorDocumento& f);

void preparaDdt(EditorDocumento& f) {
    preparaFattura(f);
    if (auto* dest = f.findChild<QLineEdit*>(QStringLiteral("Text36")))
        dest->setText(QStringLiteral("DEST"));
}

void preparaFattura(EditorDocumento& f) {
    premi(f, 0);
    Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
    f.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    Browser::impostaAzioneModale({});
    riempiRighe(f, [](int nr) { return nr % 2 ? QStringLiteral("ART1") : QStringLiteral("ART2"); }, 1, 100);
}

QStringList g_errori;

void stampa(const char* chiave, double valore) {
    std::printf("RISULTATO %s %.3f\n", chiave, valore);
    std::fflush(stdout);
}

void stampa(const QString& chiave, double valore) {
    stampa(qPrintable(chiave), valore);
}

// What a step of a document window must do at the least, hand-written, every statement prepared
// once: the keyset query for the neighbour on the list's order (newer first: "Successivo" goes
// to the next newer document), its head and footer with every description the window shows
// (party name and address, terms, price list, warehouse, agent, transport reason, carrier,
// shipping address) in one joined read by key, and its rows by key, every value read.
class LettureMinime {
public:
    LettureMinime(const QSqlDatabase& db, FamigliaDocumento famiglia, int tipoDocumento)
        : m_db(db), m_preparate(db), m_tipo(tipoDocumento) {
        const TabelleDocumento t = tabelle(famiglia);
        m_tabella = t.testa;
        m_vicino = QStringLiteral("SELECT IDDoc FROM %1 WHERE TipoDocumento = :t AND (DataDocumento, "
                                  "NumeroDocumento, IDDoc) > (:d, :n, :k) ORDER BY DataDocumento, "
                                  "NumeroDocumento, IDDoc LIMIT 1")
                       .arg(t.testa);
        m_testa = QStringLiteral(
                      "SELECT h.*, f.*, a.RagioneSociale, a.PartitaIVA, a.Indirizzo, a.Cap, a.Citta, a.Provincia, "
                      "p.Descrizione AS DescrizionePagamento, l.Descrizione AS DescrizioneListino, "
                      "d.Descrizione AS DescrizioneDeposito, ag.RagioneSociale AS NomeAgente, "
                      "c.Descrizione AS DescrizioneCausale, v.RagioneSociale AS NomeVettore, "
                      "i.Indirizzo AS IndirizzoMerce, i.Citta AS CittaMerce FROM %1 h "
                      "LEFT JOIN %2 f ON f.IDDoc = h.IDDoc "
                      "LEFT JOIN TAB_Anagrafiche a ON a.IDAnagrafica = h.IDAnagrafica "
                      "LEFT JOIN TAB_CondizioniPagamentoHead p ON p.CodPagamento = h.CodPagamento "
                      "LEFT JOIN TAB_Listini l ON l.CodListino = h.CodListino "
                      "LEFT JOIN MAG_Depositi d ON d.CodDep = h.CodDep "
                      "LEFT JOIN TAB_Anagrafiche ag ON ag.IDAnagrafica = f.IDagente "
                      "LEFT JOIN TAB_CausaliTrasporto c ON c.CodCauTrasporto = f.CausaleTrasporto "
                      "LEFT JOIN TAB_Anagrafiche v ON v.IDAnagrafica = f.IDVettore1 "
                      "LEFT JOIN TAB_AnagIndirizzi i ON i.IDAnagrafica = h.IDAnagrafica AND "
                      "i.IDIndirizzo = f.IDIndirizzoMerce WHERE h.IDDoc = :k")
                      .arg(t.testa, t.piede);
        m_righe = DocumentiVendita::queryRighe(false, famiglia);
    }

    // The reads of the step from document `corrente` (its order values read beforehand, not
    // timed); false when there is no newer document.
    bool passo(qlonglong corrente, double* tempo) {
        QSqlQuery o = Sql::esegui(
            m_db,
            QStringLiteral("SELECT DataDocumento, NumeroDocumento FROM %1 WHERE IDDoc = :k").arg(m_tabella),
            {{QStringLiteral("k"), corrente}});
        if (!o.next())
            return false;
        const QVariant d = o.value(0), n = o.value(1);
        o.finish();
        QElapsedTimer t;
        t.start();
        QSqlQuery& q = m_preparate.esegui(m_vicino, {{QStringLiteral("t"), m_tipo},
                                                     {QStringLiteral("d"), d},
                                                     {QStringLiteral("n"), n},
                                                     {QStringLiteral("k"), corrente}});
        if (!q.next()) {
            q.finish();
            return false;
        }
        const QVariant k = q.value(0);
        q.finish();
        leggiTutto(m_preparate.esegui(m_testa, {{QStringLiteral("k"), k}}));
        leggiTutto(m_preparate.esegui(m_righe, {{QStringLiteral("ID"), k}}));
        *tempo = t.nsecsElapsed() / 1e6;
        return true;
    }

private:
    static void leggiTutto(QSqlQuery& q) {
        const int colonne = q.record().count();
        while (q.next())
            for (int i = 0; i < colonne; ++i)
                q.value(i);
        q.finish();
    }

    QSqlDatabase m_db;
    Sql::Preparate m_preparate;
    int m_tipo;
    QString m_tabella, m_vicino, m_testa, m_righe;
};

// "Successivo" and "Precedente" of a document window from the document it shows, interleaved
// with the minimal reads of the same step so that both share the machine's moods; printed as
// <prefix>successivo_ms, <prefix>precedente_ms and <prefix>lettura_minima_ms (medians).
void misuraPassi(EditorDocumento& f, const QSqlDatabase& db, const QString& prefisso) {
    LettureMinime minime(db, f.famiglia(), f.profilo().regole.tipoDocumento);
    QVector<double> successivo, precedente, lettura;
    for (int i = 0; i < 31; ++i) {
        const QVariant prima = f.ID;
        double minima = 0;
        if (!minime.passo(DocumentiVendita::chiave(prima), &minima))
            g_errori << QStringLiteral("no newer document from %1").arg(prima.toString());
        QElapsedTimer t;
        t.start();
        premi(f, 8);
        const double avanti = t.nsecsElapsed() / 1e6;
        if (f.ID == prima)
            g_errori << QStringLiteral("\"Successivo\" did not move");
        t.start();
        premi(f, 7);
        const double indietro = t.nsecsElapsed() / 1e6;
        if (f.ID != prima)
            g_errori << QStringLiteral("\"Precedente\" did not come back");
        if (i == 0) // the first round prepares the statements
            continue;
        lettura << minima;
        successivo << avanti;
        precedente << indietro;
        // One step further, so the steps do not read the same two documents over and over.
        premi(f, 8);
    }
    stampa(prefisso + QStringLiteral("successivo_ms"), mediana(successivo));
    stampa(prefisso + QStringLiteral("precedente_ms"), mediana(precedente));
    stampa(prefisso + QStringLiteral("lettura_minima_ms"), mediana(lettura));
}

// The received invoice's rows: 500 distinct items, 2 x 50 each.
QString articoloRicevuto(int nr) {
    return QStringLiteral("ACQ%1").arg(nr, 5, 10, QLatin1Char('0'));
}

// The same writes a 500-row received invoice's save makes, done raw: prepared statements, one
// transaction, keys from the counters.
double scritturaGrezzaRicevuta(const ParametriConnessione& p, int volta) {
    QSqlDatabase db = Connessioni::apri(p);
    QElapsedTimer t;
    t.start();
    Transazione tr(p);
    const QDate oggi = QDate::currentDate();
    const QString numero = QStringLiteral("G-%1").arg(volta);
    const qlonglong id = ContatoriChiavi::prendi(db, QStringLiteral("ACQ_Head"), QStringLiteral("IDDoc")).first();
    const qlonglong idMag =
        ContatoriChiavi::prendi(db, QStringLiteral("MAG_Head"), QStringLiteral("IDMovMag")).first();
    const qlonglong idPn =
        ContatoriChiavi::prendi(db, QStringLiteral("PrimaNota_Head"), QStringLiteral("IDPrimaNota")).first();
    const QList<qlonglong> idScad =
        ContatoriChiavi::prendi(db, QStringLiteral("Scadenze"), QStringLiteral("IDScadenza"), 2);
    const Parametri doc{{QStringLiteral("id"), id}, {QStringLiteral("d"), oggi}, {QStringLiteral("n"), numero}};
    Sql::esegui(db,
                QStringLiteral("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, "
                               "NumeroDocumento, CodPagamento, CodDep, TotImponibile, TotImposta, TotDocumento, "
                               "TotDaPagare) VALUES (:id, 13, 5001, :d, :n, 'RB60', 'SEDE', 50000, 11000, 61000, "
                               "61000)"),
                doc);
    Sql::esegui(db, QStringLiteral("INSERT INTO ACQ_Footer (IDDoc, SpeseIncasso, CodIVA1, Imponibile1, Aliquota1) "
                                   "VALUES (:id, 0, '22', 50000, 11000)"),
                {{QStringLiteral("id"), id}});
    QSqlQuery r(db), mr(db), costo(db);
    r.prepare(QStringLiteral("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, "
                             "ValoreUnitario, PercSconto1, PercSconto2, CodIVA, CodConto, Imponibile, Imposta, Totale, "
                             "FattoreConversione, LinkDocRow, LinkDocHead) VALUES (:id, :nr, 1, :art, :descr, 'PZ', "
                             "2, 50, 0, 0, '22', '2.001', 100, 22, 122, 1, 0, 0)"));
    for (int nr = 1; nr <= Righe; ++nr) {
        r.bindValue(QStringLiteral(":id"), id);
        r.bindValue(QStringLiteral(":nr"), nr);
        r.bindValue(QStringLiteral(":art"), articoloRicevuto(nr));
        r.bindValue(QStringLiteral(":descr"), QStringLiteral("Riga %1").arg(nr));
        if (!r.exec())
            Sql::lancia(r.lastError());
    }
    Sql::esegui(db,
                QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, Totale, "
                               "IDAnagrafica, IDDoc, TipoCliFor) VALUES (:mag, 'ACQ', 'SEDE', :d, :n, 61000, 5001, "
                               ":id, 2)"),
                {{QStringLiteral("mag"), idMag},
                 {QStringLiteral("id"), id},
                 {QStringLiteral("d"), oggi},
                 {QStringLiteral("n"), numero}});
    mr.prepare(QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, ValUnit, "
                              "PercSconto1, PercSconto2, CodIVA, ImpRiga, Imposta, Totale, LinkDocRow) VALUES (:mov, "
                              ":nr, :art, :descr, 'PZ', 2, 50, 0, 0, '22', 100, 22, 122, :id)"));
    for (int nr = 1; nr <= Righe; ++nr) {
        mr.bindValue(QStringLiteral(":mov"), idMag);
        mr.bindValue(QStringLiteral(":nr"), nr);
        mr.bindValue(QStringLiteral(":art"), articoloRicevuto(nr));
        mr.bindValue(QStringLiteral(":descr"), QStringLiteral("Riga %1").arg(nr));
        mr.bindValue(QStringLiteral(":id"), id);
        if (!mr.exec())
            Sql::lancia(mr.lastError());
    }
    Sql::esegui(db,
                QStringLiteral("INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataDocumento, NumeroDocumento, "
                               "Protocollo, Commento, Riferimento, TipoCliFor, TotImponibile, TotImposta, "
                               "TotDocumento, IDDoc) VALUES (:pn, 'FR', :d, :n, '0', '', '', 2, 50000, 11000, 61000, "
                               ":id)"),
                {{QStringLiteral("pn"), idPn},
                 {QStringLiteral("id"), id},
                 {QStringLiteral("d"), oggi},
                 {QStringLiteral("n"), numero}});
    Sql::esegui(db,
                QStringLiteral("INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, Descrizione, CodConto, ImportoDare, "
                               "ImportoAvere, Annotazioni, IDCliFor, IDPrimaNota) VALUES (1, 2, 'Fornitore 1', "
                               "'2.001', 0, 61000, '', 5001, :pn)"),
                {{QStringLiteral("pn"), idPn}});
    for (int n = 0; n < 2; ++n)
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, "
                                   "NumeroDocumento, DataDoc, NrRata, DataScadenza, IDTipologiaPagamento, "
                                   "ImportoAvere) VALUES (:scad, 2, 5001, :id, :n, :d, :nr, :d, 4, 30500)"),
                    {{QStringLiteral("scad"), idScad[n]},
                     {QStringLiteral("id"), id},
                     {QStringLiteral("n"), numero},
                     {QStringLiteral("d"), oggi},
                     {QStringLiteral("nr"), n + 1}});
    Sql::esegui(db,
                QStringLiteral("UPDATE MAG_AnagArticoli SET IDUltFornitore = 5001 WHERE CodArt IN (SELECT CodArt "
                               "FROM ACQ_Rows WHERE IDDoc = :id)"),
                {{QStringLiteral("id"), id}});
    costo.prepare(QStringLiteral("UPDATE MAG_AnagArticoli SET CostoStandard = :costo WHERE CodArt = :art"));
    for (int nr = 1; nr <= Righe; ++nr) {
        costo.bindValue(QStringLiteral(":costo"), 50);
        costo.bindValue(QStringLiteral(":art"), articoloRicevuto(nr));
        if (!costo.exec())
            Sql::lancia(costo.lastError());
    }
    tr.conferma();
    return ms(t);
}

// A new received invoice of 500 rows over 500 distinct items in the window, the first supplier
// picked, up to "Salva" (not pressed).
void preparaFatturaRicevuta(EditorDocumento& f, int volta) {
    premi(f, 0);
    Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
    f.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    Browser::impostaAzioneModale({});
    f.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("R-%1").arg(volta));
    riempiRighe(f, articoloRicevuto, 2, 50);
}

// The received invoice window: four new 500-row invoices saved, beside the raw writes; the
// last one checked for every posting.
void misuraFatturaRicevuta(const ParametriConnessione& p, const QSqlDatabase& db, int fatture) {
    QVector<double> grezze, salva;
    for (int i = 0; i < 4; ++i)
        grezze << scritturaGrezzaRicevuta(p, i);
    auto* f = new FattureRicevute(objForm());
    f->ID = fatture / 2;
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(FamigliaDocumento::Acquisti),
                          {{QStringLiteral("ID"), fatture / 2}});
    for (int i = 0; i < 4; ++i) {
        preparaFatturaRicevuta(*f, i);
        QElapsedTimer t;
        t.start();
        premi(*f, 3);
        salva << ms(t);
        if (f->inModifica())
            g_errori << QStringLiteral("the received invoice was not saved");
    }
    const Parametri id{{QStringLiteral("id"), DocumentiVendita::chiave(f->ID)}};
    const auto conta = [&](const QString& sql) {
        QSqlQuery q = Sql::esegui(db, sql, id);
        return q.next() ? q.value(0).toInt() : -1;
    };
    const int movimentate = conta(QStringLiteral("SELECT COUNT(*) FROM MAG_Rows r JOIN MAG_Head h ON h.IDMovMag = "
                                                 "r.IDMovMag WHERE h.IDDoc = :id AND h.CodCausale = 'ACQ'"));
    const int righeVoce = conta(QStringLiteral("SELECT COUNT(*) FROM PrimaNota_Cont c JOIN PrimaNota_Head h ON "
                                               "h.IDPrimaNota = c.IDPrimaNota WHERE h.IDDoc = :id AND "
                                               "h.CodCausale = 'FR'"));
    const int rate = conta(QStringLiteral("SELECT COUNT(*) FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = 2"));
    const int costi = conta(QStringLiteral("SELECT COUNT(*) FROM MAG_AnagArticoli a WHERE a.CostoStandard = 50 AND "
                                           "a.IDUltFornitore = (SELECT IDAnagrafica FROM ACQ_Head WHERE IDDoc = :id) "
                                           "AND a.CodArt IN (SELECT CodArt FROM ACQ_Rows WHERE IDDoc = :id)"));
    if (movimentate != Righe || righeVoce != 1 || rate != 2 || costi != Righe)
        g_errori << QStringLiteral("the received invoice posted %1 stock rows, %2 journal lines, %3 instalments, "
                                   "%4 item costs")
                        .arg(movimentate)
                        .arg(righeVoce)
                        .arg(rate)
                        .arg(costi);
    stampa("ricevuta_grezzo_salva_ms", mediana(grezze));
    stampa("ricevuta_salva_ms", mediana(salva));
    // Stepping from a stored received invoice in the middle.
    f->ID = fatture / 2;
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(FamigliaDocumento::Acquisti),
                          {{QStringLiteral("ID"), fatture / 2}});
    misuraPassi(*f, db, QStringLiteral("ricevuta_"));
    f->close();
    delete f;
}

// The received credit note window: four new 500-row notes saved (each its own number), beside
// the raw writes.
void misuraNotaRicevuta(const ParametriConnessione& p, const QSqlDatabase& db, int note) {
    QVector<double> grezze, salva;
    for (int i = 0; i < 4; ++i)
        grezze << scritturaGrezzaNotaRicevuta(p);
    const FamigliaDocumento acq = FamigliaDocumento::Acquisti;
    auto* f = new NoteCreditoRicevute(objForm());
    // A stored credit note (their keys follow the received invoices').
    f->ID = note + note / 2;
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(acq), {{QStringLiteral("ID"), note + note / 2}});
    for (int i = 0; i < 4; ++i) {
        preparaFattura(*f);
        f->findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("BENCH/%1").arg(i));
        QElapsedTimer t;
        t.start();
        premi(*f, 3);
        salva << ms(t);
        if (f->inModifica())
            g_errori << QStringLiteral("the received credit note was not saved");
    }
    QSqlQuery q = Sql::esegui(db,
                              QStringLiteral("SELECT COUNT(*) FROM MAG_Rows r JOIN MAG_Head h ON h.IDMovMag = "
                                             "r.IDMovMag WHERE h.IDDoc = :id AND h.CodCausale = 'NCR'"),
                              {{QStringLiteral("id"), DocumentiVendita::chiave(f->ID)}});
    const int movimenti = q.next() ? q.value(0).toInt() : 0;
    if (movimenti != Righe)
        g_errori << QStringLiteral("the received credit note moved %1 rows").arg(movimenti);
    stampa("nota_ricevuta_grezzo_salva_ms", mediana(grezze));
    stampa("nota_ricevuta_salva_ms", mediana(salva));
    f->close();
    delete f;
}

// "Elimina" of stored invoices through the invoice window, 30 times: each a generated invoice
// (5 rows, its stock movement) from a quarter of the way through the keys on, the first ones
// still there, so a second run on the same database deletes others. Each press runs the
// refusals (collected instalments, a later document that took its rows), the question (answered
// OK), the delete of head, footer, rows, instalments, notes, movement and journal entry, and the
// window's reload. Beside it, the next invoice deleted raw: the same reads and deletes in one
// transaction, each statement prepared once. Printed as elimina_ms and elimina_grezza_ms
// (medians).
void misuraElimina(const QSqlDatabase& db, int fatture) {
    QList<qlonglong> chiavi;
    {
        QSqlQuery q = Sql::esegui(db,
                                  QStringLiteral("SELECT IDDoc FROM VEN_Head WHERE TipoDocumento = 4 AND IDDoc >= "
                                                 ":da ORDER BY IDDoc LIMIT 62"),
                                  {{QStringLiteral("da"), fatture / 4}});
        while (q.next())
            chiavi << q.value(0).toLongLong();
    }
    if (chiavi.size() < 62) {
        g_errori << QStringLiteral("only %1 invoices to delete").arg(chiavi.size());
        return;
    }
    auto* f = new FattureEmesse(objForm());
    AiutoBench::IstruzioniAMano mano(db);
    QVector<double> elimina, grezza;
    for (int i = 0; i < 31; ++i) {
        const qlonglong id = chiavi[2 * i];
        f->ID = id;
        objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{QStringLiteral("ID"), id}});
        QElapsedTimer t;
        t.start();
        premi(*f, 2);
        const double finestra = ms(t);
        QSqlQuery resta = Sql::esegui(db, QStringLiteral("SELECT COUNT(*) FROM VEN_Head WHERE IDDoc = :id"),
                                      {{QStringLiteral("id"), id}});
        if (!resta.next() || resta.value(0).toInt() != 0)
            g_errori << QStringLiteral("invoice %1 was not deleted").arg(id);
        resta.finish();

        // The raw delete of the next invoice: the two checks, then every table by key.
        const Parametri k{{QStringLiteral("id"), chiavi[2 * i + 1]}};
        t.start();
        {
            Transazione tr(objForm().parametri());
            for (const char* s : {"SELECT SUM(ImportoAvere) FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = 1",
                                  "SELECT 1 FROM VEN_Rows WHERE LinkDocHead = :id AND LinkDocHead <> 0 LIMIT 1"}) {
                QSqlQuery& q = mano.esegui(QString::fromLatin1(s), k);
                while (q.next())
                    q.value(0);
                q.finish();
            }
            for (const char* s : {"DELETE FROM VEN_Head WHERE IDDoc = :id", "DELETE FROM VEN_Footer WHERE IDDoc = :id",
                                  "DELETE FROM VEN_Rows WHERE IDDoc = :id",
                                  "DELETE FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = 1",
                                  "DELETE FROM Note WHERE IDDoc = :id AND TipoTab = 1",
                                  "DELETE FROM MAG_Rows WHERE IDMovMag IN (SELECT IDMovMag FROM MAG_Head WHERE "
                                  "IDDoc = :id AND CodCausale = 'VEND')",
                                  "DELETE FROM MAG_Head WHERE IDDoc = :id AND CodCausale = 'VEND'"})
                mano.esegui(QString::fromLatin1(s), k).finish();
            tr.conferma();
        }
        const double raw = ms(t);
        if (i == 0) // the first round prepares the statements
            continue;
        elimina << finestra;
        grezza << raw;
    }
    stampa("elimina_ms", mediana(elimina));
    stampa("elimina_grezza_ms", mediana(grezza));
    f->close();
    delete f;
}

// "Modifica" of a 500-row invoice saved through the window, a long text on each row, as the window
// shows it: when nothing changed since it was read, and when another window saved it meanwhile.
int g_datiAggiornati = 0; // the windows' "Dati aggiornati:" notices

void misuraModifica(const QSqlDatabase& db, int fatture) {
    auto* f = new FattureEmesse(objForm());
    f->ID = fatture / 2;
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{QStringLiteral("ID"), fatture / 2}});
    preparaFattura(*f);
    premi(*f, 3);
    if (f->inModifica())
        g_errori << QStringLiteral("the invoice was not saved");
    const qlonglong id = DocumentiVendita::chiave(f->ID);
    const Parametri chiave{{QStringLiteral("id"), id}};
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) SELECT IDDoc, IDRiga, 1, "
                       "'Testo esteso della riga' FROM VEN_Rows WHERE IDDoc = :id"),
        chiave);
    f->ID = id;
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{QStringLiteral("ID"), id}});
    for (const bool cambiata : {false, true}) {
        QVector<double> tempi;
        for (int i = 0; i < 30; ++i) {
            if (cambiata)
                Sql::esegui(
                    db,
                    QStringLiteral(
                        "UPDATE VEN_Head SET Commento = :c, Versione = Versione + 1 WHERE IDDoc = :id"),
                    {{QStringLiteral("c"), QStringLiteral("Altrove %1").arg(i)}, {QStringLiteral("id"), id}});
            QElapsedTimer t;
            t.start();
            premi(*f, 1);
            tempi << ms(t);
            if (!f->inModifica() || f->Fg1->Rows() != Righe + 1)
                g_errori << QStringLiteral("\"Modifica\" did not start on the 500 rows");
            premi(*f, 4);
        }
        stampa(cambiata ? "modifica_cambiata_ms" : "modifica_ms", mediana(tempi));
    }
    stampa("modifica_avvisi", g_datiAggiornati);
    f->close();
    delete f;
}

// The invoice window: four new invoices saved, then "Annulla" of an edit (30 times), then, when
// `passi`, stepping from the middle. The long texts of the invoice edited are written again first,
// so a company measured before holds them once.
void misuraSalvaAnnulla(const QSqlDatabase& db, int fatture, bool passi) {
    auto* f = new FattureEmesse(objForm());
    f->ID = fatture / 2;
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{QStringLiteral("ID"), fatture / 2}});
    QVector<double> salva;
    for (int i = 0; i < 4; ++i) {
        preparaFattura(*f);
        QElapsedTimer t;
        t.start();
        premi(*f, 3);
        salva << ms(t);
        if (f->inModifica())
            g_errori << QStringLiteral("the invoice was not saved");
    }
    stampa("salva_ms", mediana(salva));
    stampa("picco_memoria_kB", double(piccoMemoriaKB()));

    // The invoice edited has a long text on each of its rows.
    const Parametri chiave{{QStringLiteral("id"), fatture / 2}};
    Sql::esegui(db, QStringLiteral("DELETE FROM Note WHERE IDDoc = :id AND TipoTab = 1"), chiave);
    Sql::esegui(db,
                QStringLiteral("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) SELECT IDDoc, IDRiga, 1, "
                               "'Testo esteso della riga' FROM VEN_Rows WHERE IDDoc = :id"),
                chiave);
    f->ID = fatture / 2;
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{QStringLiteral("ID"), fatture / 2}});
    QVector<double> annulla;
    for (int i = 0; i < 30; ++i) {
        premi(*f, 1);
        QElapsedTimer t;
        t.start();
        premi(*f, 4);
        annulla << ms(t);
    }
    stampa("annulla_ms", mediana(annulla));
    if (passi)
        misuraPassi(*f, db, QString());
    f->close();
    delete f;
}

// One size on one engine, in this process: the database is already filled. `solo`, when not empty,
// names the one part measured (the options of the usage below), or "--prepara": the company
// brought up to date, untimed.
int figlio(Motore m, const QString& nomeDb, int fatture, const QString& solo) {
    const ParametriConnessione p = AiutoBench::parametri(m, nomeDb);
    objForm().impostaParametri(p);
    objTab().impostaParametri(p);
    Messaggi::impostaGestore([](const Messaggi::Richiesta& r) {
        // "Modifica" of an invoice saved elsewhere says, once, that the window read it again.
        if (r.tipo == Messaggi::Tipo::Box && r.intestazione == QLatin1String("Dati aggiornati:"))
            ++g_datiAggiornati;
        else if (r.tipo == Messaggi::Tipo::Box || r.testo.contains(QLatin1String("Error")))
            g_errori << r.testo;
        return int(Messaggi::OK);
    });
    const auto fine = [] {
        for (const QString& e : std::as_const(g_errori))
            std::fprintf(stderr, "message: %s\n", qPrintable(e));
        Connessioni::chiudiTutte();
        return g_errori.isEmpty() ? 0 : 2;
    };
    // The company's update, opening and backup open their own connections.
    if (solo == QLatin1String("--prepara")) {
        AperturaBackup::preparaDitta(p);
        return fine();
    }
    if (solo == QLatin1String("--apertura")) {
        double prima = 0;
        const QVector<double> tempi = AperturaBackup::misuraApertura(p, 5, prima, g_errori);
        if (prima >= 0)
            stampa("apertura_prima_ms", prima);
        if (!tempi.isEmpty())
            stampa("apertura_ms", mediana(tempi));
        return fine();
    }
    if (solo == QLatin1String("--backup")) {
        qint64 byte = 0;
        const QVector<double> tempi = AperturaBackup::misuraBackup(p, 1, byte, g_errori);
        if (!tempi.isEmpty()) {
            stampa("backup_ms", mediana(tempi));
            stampa("backup_MB", byte / 1e6);
        }
        return fine();
    }
    QSqlDatabase db = Connessioni::apri(p);
    if (solo == QLatin1String("--modifica")) {
        misuraModifica(db, fatture);
        return fine();
    }
    if (solo == QLatin1String("--elimina")) {
        misuraElimina(db, fatture);
        return fine();
    }
    if (solo == QLatin1String("--salva-annulla")) {
        misuraSalvaAnnulla(db, fatture, false);
        return fine();
    }

    // The first list of the session, asked for at once after the main window is up, on the
    // list connection opened with the company's, which still reads the catalog in the
    // background; then a warm open. Then, once the program has been idle for a moment (the
    // catalog's reading taken up again), the first list of another table, beside its warm open:
    // what the reading gives a later list.
    {
        const QString sql = DocumentiVendita::queryElenco();
        const Parametri par = DocumentiVendita::parametriElenco(4);
        auto* principale = new Principale();
        principale->show();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        ElencoPaginatoPtr primo = ElencoPaginato::apri(p, sql, par);
        stampa("lista_fredda_ms", ms(t));
        primo.reset();
        QVector<double> calde;
        for (int i = 0; i < 5; ++i) {
            t.start();
            ElencoPaginatoPtr e = ElencoPaginato::apri(p, sql, par);
            calde << ms(t);
        }
        stampa("lista_calda_ms", mediana(calde));
        t.start();
        while (t.elapsed() < 1000) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        const QString acquisti = DocumentiVendita::queryElenco(FamigliaDocumento::Acquisti);
        const Parametri parAcquisti = DocumentiVendita::parametriElenco(13);
        t.start();
        ElencoPaginatoPtr altra = ElencoPaginato::apri(p, acquisti, parAcquisti);
        stampa("lista_altra_prima_ms", ms(t));
        altra.reset();
        calde.clear();
        for (int i = 0; i < 5; ++i) {
            t.start();
            ElencoPaginatoPtr e = ElencoPaginato::apri(p, acquisti, parAcquisti);
            calde << ms(t);
        }
        stampa("lista_altra_calda_ms", mediana(calde));
        // Gone without its closing steps (they end the program's session).
        principale->hide();
        delete principale;
    }

    // Raw writes of the same invoice, and 500 rows through the grid's recordset beside the raw
    // prepared insert of the same rows.
    {
        QVector<double> grezze, recordset, righeGrezze;
        for (int i = 0; i < 4; ++i)
            grezze << scritturaGrezza(p);
        const QString colonne = DocumentiVendita::queryRighe();
        for (int i = 0; i < 4; ++i) {
            const int id = 60000000 + i;
            RecordsetPtr rs = Recordset::apri(p, colonne, {{QStringLiteral("ID"), id}}, Recordset::Modo::Batch);
            QElapsedTimer t;
            t.start();
            for (int nr = 1; nr <= Righe; ++nr) {
                rs->AddNew();
                rs->setField(QStringLiteral("IDDoc"), id);
                rs->setField(QStringLiteral("IDRiga"), nr);
                rs->setField(QStringLiteral("TipoRiga"), 1);
                rs->setField(QStringLiteral("CodArt"), QStringLiteral("ART1"));
                rs->setField(QStringLiteral("Descrizione"), QStringLiteral("Riga %1").arg(nr));
                rs->setField(QStringLiteral("CodUnMis"), QStringLiteral("PZ"));
                rs->setField(QStringLiteral("Qta"), 1);
                rs->setField(QStringLiteral("ValoreUnitario"), 100);
                rs->setField(QStringLiteral("CodIVA"), QStringLiteral("22"));
                rs->setField(QStringLiteral("Imponibile"), 100);
                rs->setField(QStringLiteral("Imposta"), 22);
                rs->setField(QStringLiteral("Totale"), 122);
            }
            {
                Transazione tr(p);
                rs->UpdateBatch();
                tr.conferma();
            }
            recordset << ms(t);

            const int idGrezzo = 70000000 + i;
            t.start();
            Transazione tr(p);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, "
                                     "ValoreUnitario, CodIVA, Imponibile, Imposta, Totale) VALUES (:id, :nr, 1, :art, "
                                     ":descr, :um, :qta, :prezzo, :iva, :imp, :imposta, :tot)"));
            for (int nr = 1; nr <= Righe; ++nr) {
                q.bindValue(QStringLiteral(":id"), idGrezzo);
                q.bindValue(QStringLiteral(":nr"), nr);
                q.bindValue(QStringLiteral(":art"), QStringLiteral("ART1"));
                q.bindValue(QStringLiteral(":descr"), QStringLiteral("Riga %1").arg(nr));
                q.bindValue(QStringLiteral(":um"), QStringLiteral("PZ"));
                q.bindValue(QStringLiteral(":qta"), 1);
                q.bindValue(QStringLiteral(":prezzo"), 100);
                q.bindValue(QStringLiteral(":iva"), QStringLiteral("22"));
                q.bindValue(QStringLiteral(":imp"), 100);
                q.bindValue(QStringLiteral(":imposta"), 22);
                q.bindValue(QStringLiteral(":tot"), 122);
                if (!q.exec())
                    Sql::lancia(q.lastError());
            }
            tr.conferma();
            righeGrezze << ms(t);
        }
        stampa("grezzo_salva_ms", mediana(grezze));
        stampa("recordset_500_ms", mediana(recordset));
        stampa("righe_grezze_500_ms", mediana(righeGrezze));
    }

    misuraSalvaAnnulla(db, fatture, true);

    // A grid bound to the whole list scrolled to its end, beside the engine reading every row.
    {
        const QString sql = DocumentiVendita::queryElenco();
        const Parametri par = DocumentiVendita::parametriElenco(4);
        QElapsedTimer t;
        t.start();
        {
            QSqlQuery q = Sql::esegui(db, sql, par);
            const int colonne = q.record().count();
            while (q.next())
                for (int c = 0; c < colonne; ++c)
                    q.value(c);
        }
        stampa("lettura_tutte_ms", ms(t));

        QWidget w;
        w.resize(1280, 800);
        auto* g = new FlexGrid(&w);
        g->setGeometry(0, 0, 1280, 800);
        w.show();
        t.start();
        ElencoPaginatoPtr e = ElencoPaginato::apri(p, sql, par);
        g->associa(e);
        QCoreApplication::processEvents();
        while (e->canFetchMore({})) {
            g->verticalScrollBar()->setValue(g->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        stampa("scorrimento_fine_ms", ms(t));
        if (e->righeCaricate() != fatture + 8) // the raw heads and the saved invoices too
            g_errori << QStringLiteral("the list shows %1 rows").arg(e->righeCaricate());
    }

    // The delivery note window: four new transfer notes saved, beside the raw writes.
    {
        QVector<double> grezze, salva;
        for (int i = 0; i < 4; ++i)
            grezze << scritturaGrezzaDdt(p);
        auto* f = new DDTEmessi(objForm());
        f->ID = fatture + fatture / 2;
        objForm().RSxModifica(f, DocumentiVendita::queryDocumento(),
                              {{QStringLiteral("ID"), fatture + fatture / 2}});
        for (int i = 0; i < 4; ++i) {
            preparaDdt(*f);
            QElapsedTimer t;
            t.start();
            premi(*f, 3);
            salva << ms(t);
            if (f->inModifica())
                g_errori << QStringLiteral("the delivery note was not saved");
        }
        QSqlQuery q = Sql::esegui(db,
                                  QStringLiteral("SELECT COUNT(*) FROM MAG_Rows r JOIN MAG_Head h ON "
                                                 "h.IDMovMag = r.IDMovMag WHERE h.IDDoc = :id"),
                                  {{QStringLiteral("id"), DocumentiVendita::chiave(f->ID)}});
        const int movimenti = q.next() ? q.value(0).toInt() : 0;
        if (movimenti != 2 * Righe)
            g_errori << QStringLiteral("the delivery note moved %1 rows").arg(movimenti);
        stampa("ddt_grezzo_salva_ms", mediana(grezze));
        stampa("ddt_salva_ms", mediana(salva));
        f->close();
        delete f;
    }

    // The offer window: a 500-row offer saved, then "Duplica" and "Salva" of it four times,
    // beside the raw read of its rows and the raw prepared insert of as many.
    {
        auto* f = new Offerte(objForm());
        f->ID = 2 * fatture + fatture / 2;
        objForm().RSxModifica(f, DocumentiVendita::queryDocumento(),
                              {{QStringLiteral("ID"), 2 * fatture + fatture / 2}});
        preparaFattura(*f);
        premi(*f, 3);
        const qlonglong origine = DocumentiVendita::chiave(f->ID);
        QVector<double> duplica, soloDuplica, lettura, grezza;
        for (int i = 0; i < 4; ++i) {
            f->ID = origine;
            objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{QStringLiteral("ID"), origine}});
            QElapsedTimer t;
            t.start();
            premi(*f, 23);
            soloDuplica << ms(t);
            premi(*f, 3);
            duplica << ms(t);
            if (f->inModifica() || DocumentiVendita::chiave(f->ID) == origine)
                g_errori << QStringLiteral("the offer was not duplicated");
            t.start();
            QSqlQuery q =
                Sql::esegui(db, QStringLiteral("SELECT * FROM VEN_Rows WHERE IDDoc = :id ORDER BY IDRiga"),
                            {{QStringLiteral("id"), origine}});
            const int colonne = q.record().count();
            int n = 0;
            for (; q.next(); ++n)
                for (int c = 0; c < colonne; ++c)
                    q.value(c);
            lettura << ms(t);
            if (n != Righe)
                g_errori << QStringLiteral("the offer holds %1 rows").arg(n);
            // The same read, then the rows read inserted raw under another key (every column bound
            // from the value read, one prepared statement), in one transaction.
            t.start();
            {
                Transazione tr(p);
                QSqlQuery r = Sql::esegui(
                    db, QStringLiteral("SELECT * FROM VEN_Rows WHERE IDDoc = :id ORDER BY IDRiga"),
                    {{QStringLiteral("id"), origine}});
                const QSqlRecord rec = r.record();
                const int chiave = rec.indexOf(QStringLiteral("IDDoc"));
                QStringList nomi, segnaposto;
                for (int c = 0; c < colonne; ++c) {
                    nomi << rec.fieldName(c);
                    segnaposto << QStringLiteral("?");
                }
                // Every row is read before the first insert: a PostgreSQL connection reads one
                // result at a time.
                QList<QVector<QVariant>> lette;
                while (r.next()) {
                    QVector<QVariant> v(colonne);
                    for (int c = 0; c < colonne; ++c)
                        v[c] = c == chiave ? QVariant(80000000 + i) : r.value(c);
                    lette << v;
                }
                QSqlQuery ins(db);
                ins.prepare(QStringLiteral("INSERT INTO VEN_Rows (%1) VALUES (%2)")
                                .arg(nomi.join(QLatin1Char(',')), segnaposto.join(QLatin1Char(','))));
                for (const QVector<QVariant>& v : std::as_const(lette)) {
                    for (int c = 0; c < colonne; ++c)
                        ins.bindValue(c, v[c]);
                    if (!ins.exec())
                        Sql::lancia(ins.lastError());
                }
                if (lette.size() != Righe)
                    g_errori << QStringLiteral("the raw copy wrote %1 rows").arg(lette.size());
                tr.conferma();
            }
            grezza << ms(t);
        }
        stampa("offerta_duplica_salva_ms", mediana(duplica));
        stampa("offerta_righe_lette_ms", mediana(lettura));
        stampa("offerta_grezza_ms", mediana(grezza));
        stampa("offerta_duplica_ms", mediana(soloDuplica));
        f->close();
        delete f;
    }

    misuraNotaRicevuta(p, db, fatture);
    misuraFatturaRicevuta(p, db, fatture);
    misuraElimina(db, fatture);
    misuraModifica(db, fatture);

    for (const QString& e : std::as_const(g_errori))
        std::fprintf(stderr, "message: %s\n", qPrintable(e));
    Connessioni::chiudiTutte();
    return g_errori.isEmpty() ? 0 : 2;
}

struct Misure {
    std::map<QString, double> v;
    bool ok = false;
};

Misure esegui(const QStringList& argomenti, QString* nomeDb = nullptr) {
    QProcess pr;
    pr.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pr.start(QCoreApplication::applicationFilePath(), argomenti);
    pr.waitForFinished(-1);
    Misure m;
    m.ok = pr.exitStatus() == QProcess::NormalExit && pr.exitCode() == 0;
    const QStringList righe = QString::fromUtf8(pr.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& r : righe) {
        const QStringList parti = r.split(QLatin1Char(' '));
        if (parti.size() == 3 && parti[0] == QLatin1String("RISULTATO"))
            m.v[parti[1]] = parti[2].toDouble();
        if (parti.size() == 2 && parti[0] == QLatin1String("DATABASE") && nomeDb)
            *nomeDb = parti[1];
    }
    return m;
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QApplication app(argc, argv);
    const QStringList arg = app.arguments().mid(1);
    // One folder per run, shared with the processes it starts: two runs at once never remove
    // each other's files.
    if (!qEnvironmentVariableIsSet("QG_BENCH_CARTELLA"))
        qputenv("QG_BENCH_CARTELLA", QStringLiteral("%1/bench_finestra_documento_%2")
                                         .arg(QDir::tempPath())
                                         .arg(QCoreApplication::applicationPid())
                                         .toLocal8Bit());
    const QString cartella = qEnvironmentVariable("QG_BENCH_CARTELLA");
    Impostazioni::impostaCartellaProgramma(cartella);

    if (arg.value(0) == QLatin1String("--genera")) {
        const Motore m = arg.value(1) == QLatin1String("pg") ? Motore::PostgreSQL : Motore::SQLite;
        const int fatture = arg.value(2).toInt();
        const QString nome = QStringLiteral("bench_doc_%1_%2").arg(QCoreApplication::applicationPid()).arg(fatture);
        const ParametriConnessione p = AiutoBench::parametri(m, nome);
        try {
            CreazioneDatabase::crea(p);
            QElapsedTimer t;
            t.start();
            genera(p, m, fatture);
            std::printf("DATABASE %s\nRISULTATO generazione_s %.3f\n", qPrintable(nome), t.nsecsElapsed() / 1e9);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "generation: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (arg.value(0) == QLatin1String("--finestra")) {
        const Motore m = arg.value(1) == QLatin1String("pg") ? Motore::PostgreSQL : Motore::SQLite;
        try {
            return figlio(m, arg.value(2), arg.value(3).toInt(), arg.value(4));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "window: %s\n", e.what());
            return 1;
        }
    }

    QString solo; // one part alone, or everything
    for (const char* parte : {"--elimina", "--modifica", "--salva-annulla", "--apertura", "--backup"})
        if (arg.contains(QLatin1String(parte)))
            solo = QLatin1String(parte);
    QList<int> scale;
    for (const QString& a : arg)
        if (a.toInt() > 0)
            scale << a.toInt();
    if (scale.isEmpty())
        scale = {10000, 200000};
    int esito = 0;
    std::map<int, double> annullaSQLite; // "Annulla" on SQLite by size, for PostgreSQL's bar
    for (const auto& [m, nomeMotore] : AiutoBench::motori()) {
        const QString motore = m == Motore::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg");
        std::map<int, Misure> misure;
        for (int n : scale) {
            QString nomeDb;
            const Misure g = esegui({QStringLiteral("--genera"), motore, QString::number(n)}, &nomeDb);
            if (!g.ok || nomeDb.isEmpty()) {
                std::printf("%s %d: generation failed\n", nomeMotore, n);
                esito = 1;
                continue;
            }
            QStringList finestra{QStringLiteral("--finestra"), motore, nomeDb, QString::number(n)};
            // The opening is measured on a company up to date, as after its first login.
            if (solo == QLatin1String("--apertura") &&
                !esegui({QStringLiteral("--finestra"), motore, nomeDb, QString::number(n), QStringLiteral("--prepara")}).ok)
                esito = 1;
            if (!solo.isEmpty())
                finestra << solo;
            misure[n] = esegui(finestra);
            misure[n].v[QStringLiteral("generazione_s")] = g.v.at(QStringLiteral("generazione_s"));
            if (!misure[n].ok)
                esito = 1;
            AiutoBench::eliminaDatabase({{m, AiutoBench::parametri(m, nomeDb)}});
        }
        for (const auto& [n, mi] : misure) {
            std::printf("\n%s, %d invoices%s\n", nomeMotore, n, mi.ok ? "" : " (FAILED)");
            for (const auto& [k, v] : mi.v)
                std::printf("  %-22s %10.2f\n", qPrintable(k), v);
            auto x = [&](const char* k) { return mi.v.count(QString::fromLatin1(k)) ? mi.v.at(QString::fromLatin1(k)) : 0; };
            auto rapporto = [&](const char* nome, double a, double b, double bar) {
                if (a == 0 && b == 0) // not measured in this run
                    return;
                const double r = b > 0 ? a / b : 0;
                std::printf("  %-40s %6.2f (bar %.1f) %s\n", nome, r, bar, r <= bar ? "OK" : "OVER");
                if (r > bar)
                    esito = 1;
            };
            rapporto("Salva / raw writes", x("salva_ms"), x("grezzo_salva_ms"), 3.0);
            rapporto("transfer DDT Salva / raw writes", x("ddt_salva_ms"), x("ddt_grezzo_salva_ms"), 3.0);
            rapporto("received invoice Salva / raw writes", x("ricevuta_salva_ms"), x("ricevuta_grezzo_salva_ms"),
                     3.0);
            rapporto("offer Duplica+Salva / raw read+insert", x("offerta_duplica_salva_ms"), x("offerta_grezza_ms"),
                     3.0);
            rapporto("received credit note Salva / raw writes", x("nota_ricevuta_salva_ms"),
                     x("nota_ricevuta_grezzo_salva_ms"), 3.0);
            rapporto("invoice Successivo / minimal reads", x("successivo_ms"), x("lettura_minima_ms"), 3.0);
            rapporto("received invoice Successivo / minimal reads", x("ricevuta_successivo_ms"),
                     x("ricevuta_lettura_minima_ms"), 3.0);
            rapporto("invoice Elimina / raw deletes", x("elimina_ms"), x("elimina_grezza_ms"), 3.0);
            // The recordset's rows and the first list are measured against their bars on
            // PostgreSQL, the scrolling with 200,000 invoices; elsewhere they are information.
            auto rapportoSe = [&](bool misurato, const char* nome, double a, double b, double bar) {
                if (misurato)
                    rapporto(nome, a, b, bar);
                else if (a != 0 || b != 0)
                    std::printf("  %-40s %6.2f (information)\n", nome, b > 0 ? a / b : 0.0);
            };
            const bool pg = m == Motore::PostgreSQL;
            rapportoSe(pg, "recordset 500 rows / raw prepared", x("recordset_500_ms"), x("righe_grezze_500_ms"), 1.5);
            rapportoSe(pg, "first list at once / warm list", x("lista_fredda_ms"), x("lista_calda_ms"), 2.0);
            rapportoSe(false, "later first list, other table / warm", x("lista_altra_prima_ms"),
                       x("lista_altra_calda_ms"), 0);
            rapportoSe(n >= 200000, "scroll to end / engine reads all", x("scorrimento_fine_ms"), x("lettura_tutte_ms"),
                       2.0);
            // "Annulla" writes nothing when the edit changed nothing: on the server it costs
            // its reads, within 2 times SQLite's.
            if (!pg)
                annullaSQLite[n] = x("annulla_ms");
            else if (annullaSQLite.count(n))
                rapporto("Annulla / SQLite's Annulla", x("annulla_ms"), annullaSQLite.at(n), 2.0);
        }
        if (misure.size() >= 2) {
            const Misure& piccola = misure.begin()->second;
            const Misure& grande = misure.rbegin()->second;
            std::printf("\n%s, %d over %d invoices\n", nomeMotore, misure.rbegin()->first, misure.begin()->first);
            for (const char* k : {"salva_ms", "ddt_salva_ms", "offerta_duplica_salva_ms", "ricevuta_salva_ms", "nota_ricevuta_salva_ms", "annulla_ms",
                                  "successivo_ms", "precedente_ms", "elimina_ms", "picco_memoria_kB"}) {
                const QString c = QString::fromLatin1(k);
                if (!piccola.v.count(c) || !grande.v.count(c) || piccola.v.at(c) <= 0)
                    continue;
                const double r = grande.v.at(c) / piccola.v.at(c);
                std::printf("  %-22s %6.2f (bar 1.2) %s\n", k, r, r <= 1.2 ? "OK" : "OVER");
                if (r > 1.2)
                    esito = 1;
            }
        }
    }
    QDir(cartella).removeRecursively();
    return esito;
}
