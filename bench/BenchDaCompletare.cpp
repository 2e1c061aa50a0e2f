// Prints over footers the update has not filled yet, in a company of 200,000 documents over the ten
// years 2015 to 2024 (four in five sales; invoices, accompanying invoices and credit notes; purchase
// invoices and credit notes; every document with its rows): five in eight carry collection costs,
// one in eight shipping costs too, and, as an earlier version saved them, their footers hold neither
// the code nor the rate of those costs (CodIVASpese and PercIVASpese empty, as the update leaves a
// footer before it fills it): March 2024 holds some 1,360 sales, about 850 of them with costs. With
// "--completati" the same company with those footers filled (code 22 at 22 %), the state after the
// update. Per engine, the median of the runs of:
// - March's sales VAT register and March's purchase VAT register prepared as "Riepilogo IVA"
//   prints them (their statements, the filling of what they read and the merging per code);
// - one March invoice with costs prepared on the invoice layout, as the invoice window prints it;
// - March's invoices prepared together on the invoice layout, as "Operazioni differite" prints them
//   into one PDF (the PDF's writing left out);
// each with a short fingerprint of the HTML it prints, the same for two builds that print alike.
// "--tieni" keeps the company (named by the state, on SQLite in the folder of QUINTARIS_BENCH_CARTELLA)
// and reuses it at the next run, so that two builds are compared on the same data; "--elimina"
// removes it and runs nothing. "--giri=N" sets the runs of each case (20), "--solo=<case>" runs
// one case (registro_vendite, registro_acquisti, fattura, mese). Engines: SQLite always;
// PostgreSQL when QUINTARIS_TEST_PG names a server, as for the tests.

#include "AiutoBench.h"
#include "CreazioneDatabase.h"
#include "DocumentoReport.h"
#include "Impostazioni.h"
#include "ModelloReport.h"
#include "QN7Form.h"
#include "RiepilogoIva.h"
#include "Sql.h"
#include "Transazione.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

int Documenti = 200000;

QString giorno(Motore m, const QString& inizio, const QString& giorni) {
    return m == Motore::SQLite ? QStringLiteral("date('%1', '+' || (%2) || ' days')").arg(inizio, giorni)
                               : QStringLiteral("DATE '%1' + CAST(%2 AS INTEGER)").arg(inizio, giorni);
}

// Fills the company: document i (from 0) dated on day i % 3653 from 2015-01-01; slots at 22 % on
// 100..149, 10 % on 50 for two in three, 4 % on 20 for one in three, one row per code; the head's
// VAT is its rows' plus the costs' at 22 %, negative on a credit note.
void genera(const QSqlDatabase& db, Motore m, const ParametriConnessione& p, bool completati) {
    const QString numeri = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT CAST(0 AS BIGINT) UNION ALL SELECT i + 1 FROM n WHERE i < :ultimo) ");
    const QString imp1 = QStringLiteral("(100 + i % 50)");
    const QString imp2 = QStringLiteral("(CASE WHEN i % 3 > 0 THEN 50 ELSE 0 END)");
    const QString imp3 = QStringLiteral("(CASE WHEN i % 3 = 2 THEN 20 ELSE 0 END)");
    const QString incasso = QStringLiteral("CASE WHEN i % 8 < 5 THEN 2.5 END");
    const QString sped = QStringLiteral("CASE WHEN i % 8 = 0 THEN 10 END");
    const QString spese = QStringLiteral("(COALESCE(%1, 0) + COALESCE(%2, 0))").arg(incasso, sped);
    const QString iva = QStringLiteral("(ROUND(%1 * 0.22, 2) + ROUND(%2 * 0.10, 2) + ROUND(%3 * 0.04, 2) + "
                                       "ROUND(%4 * 0.22, 2))")
                            .arg(imp1, imp2, imp3, spese);
    const QString imponibile = QStringLiteral("(%1 + %2 + %3 + %4)").arg(imp1, imp2, imp3, spese);
    const QString codiceSpese = completati ? QStringLiteral("CASE WHEN i % 8 < 5 THEN '22' END")
                                           : QStringLiteral("CAST(NULL AS VARCHAR(10))");
    const QString percSpese = completati ? QStringLiteral("CASE WHEN i % 8 < 5 THEN 22 END")
                                         : QStringLiteral("CAST(NULL AS NUMERIC)");
    const QString data = giorno(m, QStringLiteral("2015-01-01"), QStringLiteral("i % 3653"));
    const int acquisti = Documenti / 5;
    const int vendite = Documenti - acquisti;
    const auto ultimo = [](int quanti) { return Parametri{{QStringLiteral("ultimo"), quanti - 1}}; };
    Transazione t(p);
    Sql::esegui(db,
                QStringLiteral("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, Cliente, "
                               "Fornitore) ") +
                    numeri + QStringLiteral("SELECT i + 1, 'Parte ' || i, '0123456789' || (i % 10), 1, 1 FROM n"),
                ultimo(100));
    for (const char* codice : {"22", "10", "4"})
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) SELECT :c, 'IVA ' || :c, 0 "
                                   "WHERE NOT EXISTS (SELECT 1 FROM TAB_IVA WHERE CodIVA = :c)"),
                    {{QStringLiteral("c"), QString::fromLatin1(codice)}});
    Sql::esegui(db, QStringLiteral("UPDATE TAB_IVA SET PercIVA = CASE CodIVA WHEN '22' THEN 22 WHEN '10' THEN 10 "
                                   "ELSE 4 END WHERE CodIVA IN ('22', '10', '4')"));
    Sql::esegui(db, QStringLiteral("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'"));
    for (const auto& [famiglia, quanti, tipo, nota] :
         {std::tuple{QStringLiteral("VEN"), vendite,
                     QStringLiteral("CASE i % 10 WHEN 0 THEN 5 WHEN 1 THEN 22 WHEN 2 THEN 22 ELSE 4 END"),
                     QStringLiteral("i % 10 = 0")},
          std::tuple{QStringLiteral("ACQ"), acquisti, QStringLiteral("CASE WHEN i % 10 = 0 THEN 25 ELSE 13 END"),
                     QStringLiteral("i % 10 = 0")}}) {
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO %1_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, "
                                   "DataDocumento, TotImponibile, TotImposta, TotDocumento) ")
                            .arg(famiglia) +
                        numeri +
                        QStringLiteral("SELECT i + 1, %1, 1 + i % 100, CAST(100000 + i AS VARCHAR(10)), %2, %3, "
                                       "CASE WHEN %5 THEN -%4 ELSE %4 END, %3 + %4 FROM n")
                            .arg(tipo, data, imponibile, iva, nota),
                    ultimo(quanti));
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO %1_Footer (IDDoc, CodIVA1, Imponibile1, Aliquota1, CodIVA2, "
                                   "Imponibile2, Aliquota2, CodIVA3, Imponibile3, Aliquota3, SpeseIncasso, "
                                   "SpeseSped, CodIVASpese, PercIVASpese) ")
                            .arg(famiglia) +
                        numeri +
                        QStringLiteral("SELECT i + 1, '22', %1, ROUND(%1 * 0.22, 2), CASE WHEN i % 3 > 0 THEN '10' END, "
                                       "CASE WHEN i % 3 > 0 THEN %2 END, CASE WHEN i % 3 > 0 THEN ROUND(%2 * 0.10, 2) END, "
                                       "CASE WHEN i % 3 = 2 THEN '4' END, CASE WHEN i % 3 = 2 THEN %3 END, "
                                       "CASE WHEN i % 3 = 2 THEN ROUND(%3 * 0.04, 2) END, %4, %5, %6, %7 FROM n")
                            .arg(imp1, imp2, imp3, incasso, sped, codiceSpese, percSpese),
                    ultimo(quanti));
        int riga = 0;
        for (const auto& [codice, importo, aliquota] :
             {std::tuple{QStringLiteral("22"), imp1, QStringLiteral("0.22")},
              std::tuple{QStringLiteral("10"), imp2, QStringLiteral("0.10")},
              std::tuple{QStringLiteral("4"), imp3, QStringLiteral("0.04")}})
            Sql::esegui(db,
                        QStringLiteral("INSERT INTO %1_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, "
                                       "Qta, ValoreUnitario, PercSconto1, PercSconto2, CodIVA, Imponibile, Imposta, "
                                       "Totale) ")
                                .arg(famiglia) +
                            numeri +
                            QStringLiteral("SELECT i + 1, %1, 1, 'ART' || (i % 500), 'Articolo ' || (i % 500), "
                                           "'PZ', 1, %2, 0, 0, '%3', %2, ROUND(%2 * %4, 2), "
                                           "%2 + ROUND(%2 * %4, 2) FROM n WHERE %2 <> 0")
                                .arg(++riga)
                                .arg(importo, codice, aliquota),
                        ultimo(quanti));
    }
    t.conferma();
    AiutoBench::dopoGenerazione(db, m);
}

ParametriConnessione azienda(Motore m, bool completati, bool tieni) {
    const QString nome = tieni ? QStringLiteral("bench_dacompletare_%1").arg(completati ? QStringLiteral("c") : QStringLiteral("nc"))
                               : QStringLiteral("bench_dacompletare_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m));
    ParametriConnessione p = AiutoBench::parametri(m, nome);
    if (tieni && CreazioneDatabase::esiste(p))
        return p;
    QElapsedTimer t;
    t.start();
    CreazioneDatabase::crea(p);
    genera(Connessioni::apri(p), m, p, completati);
    std::printf("%s: azienda di %d documenti generata in %.1f s\n", m == Motore::SQLite ? "SQLite" : "PostgreSQL",
                Documenti, t.elapsed() / 1000.0);
    return p;
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    bool completati = false, tieni = false, elimina = false;
    int giri = 20;
    QString solo;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--completati") == 0)
            completati = true;
        else if (std::strcmp(argv[i], "--tieni") == 0)
            tieni = true;
        else if (std::strcmp(argv[i], "--elimina") == 0)
            elimina = tieni = true;
        else if (std::strncmp(argv[i], "--solo=", 7) == 0)
            solo = QString::fromLatin1(argv[i] + 7);
        else if (std::strncmp(argv[i], "--giri=", 7) == 0)
            giri = std::max(1, std::atoi(argv[i] + 7));
    }
    QApplication app(argc, argv);
    QTemporaryDir temporanea;
    const QString cartella = qEnvironmentVariable("QUINTARIS_BENCH_CARTELLA");
    Impostazioni::impostaCartellaProgramma(tieni && !cartella.isEmpty() ? cartella : temporanea.path());

    const QString rpt = QStringLiteral(QG_RUNTIME_DIR "/Rpt/");
    const QDate dal(2024, 3, 1), al(2024, 3, 31);
    std::map<Motore, ParametriConnessione> fatte;
    for (const auto& [m, motore] : AiutoBench::motori()) {
        if (elimina) {
            const ParametriConnessione p = AiutoBench::parametri(
                m, QStringLiteral("bench_dacompletare_%1").arg(completati ? QStringLiteral("c") : QStringLiteral("nc")));
            if (CreazioneDatabase::esiste(p))
                AiutoBench::eliminaDatabase({{m, p}});
            continue;
        }
        const ParametriConnessione p = azienda(m, completati, tieni);
        if (!tieni)
            fatte.emplace(m, p);
        QN7Form form;
        form.impostaParametri(p);
        // The month's first invoice with costs, alone in the invoices to print.
        const qlonglong fattura =
            form.GetValore(QStringLiteral("SELECT MIN(h.IDDoc) AS IDDoc FROM VEN_Head h INNER JOIN VEN_Footer f ON "
                                          "f.IDDoc = h.IDDoc WHERE h.TipoDocumento = 4 AND h.DataDocumento >= :Dal "
                                          "AND h.DataDocumento <= :Al AND f.SpeseIncasso <> 0"),
                           QStringLiteral("IDDoc"), {{QStringLiteral("Dal"), dal}, {QStringLiteral("Al"), al}})
                .toLongLong();
        // The invoices to print: that one, or the month's as "Operazioni differite" lists them.
        const auto daStampare = [&](bool mese) {
            form.EseguiQuery(QStringLiteral("DELETE FROM Report_IdFatture"));
            if (mese)
                form.EseguiQuery(
                    QStringLiteral("INSERT INTO Report_IdFatture (IDDoc) SELECT VEN_Head.IDDoc FROM VEN_Head "
                                   "WHERE VEN_Head.TipoDocumento = 4 AND VEN_Head.DataDocumento >= :Dal "
                                   "AND VEN_Head.DataDocumento <= :Al"),
                    {{QStringLiteral("Dal"), dal}, {QStringLiteral("Al"), al}});
            else
                form.EseguiQuery(QStringLiteral("INSERT INTO Report_IdFatture (IDDoc) VALUES (:Id)"),
                                 {{QStringLiteral("Id"), fattura}});
        };
        const struct {
            const char* nome;
            QString modello;
            QString formula;
            bool mese = false;
        } casi[] = {
            {"registro_vendite", rpt + QStringLiteral("Contabilita/RegVendite.rpt"),
             RiepilogoIva::registro(false, {dal, al}).formula},
            {"registro_acquisti", rpt + QStringLiteral("Contabilita/RegAcquisti.rpt"),
             RiepilogoIva::registro(true, {dal, al}).formula},
            {"fattura", rpt + QStringLiteral("Fincati/FattureEmesse/Fattura.rpt"), QString()},
            {"mese", rpt + QStringLiteral("Fincati/FattureEmesse/Fattura.rpt"), QString(), true},
        };
        for (const auto& c : casi) {
            if (!solo.isEmpty() && solo != QLatin1String(c.nome))
                continue;
            daStampare(c.mese);
            const ModelloReport modello = ModelloReport::carica(c.modello);
            std::vector<double> tempi;
            int righe = 0;
            for (int g = -2; g < giri; ++g) {
                QElapsedTimer t;
                t.start();
                DocumentoReport d = DocumentoReport::prepara(form, modello, c.formula, {QStringLiteral("Marzo"), {}, {}});
                const double ms = AiutoBench::ms(t);
                righe = d.numeroRighe();
                if (g >= 0)
                    tempi.push_back(ms);
            }
            // What the print shows, to tell that two builds print the same.
            const QByteArray impronta =
                QCryptographicHash::hash(
                    DocumentoReport::prepara(form, modello, c.formula, {QStringLiteral("Marzo"), {}, {}}).html().toUtf8(),
                    QCryptographicHash::Sha1)
                    .toHex()
                    .left(12);
            std::printf("RISULTATO %s %s %s %.3f ms (righe %d, html %s)\n",
                        completati ? "completati" : "da_completare", c.nome, motore, AiutoBench::mediana(tempi), righe,
                        impronta.constData());
        }
    }
    Connessioni::chiudiTutte();
    AiutoBench::eliminaDatabase(fatte);
    return 0;
}
