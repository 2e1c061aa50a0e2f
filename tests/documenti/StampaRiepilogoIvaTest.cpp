// The VAT table of every printed document holds the collection costs under the VAT code and at
// the rate its save charged them, whatever the company's expense code says later, so its lines add
// up to the printed "Totale imponibile" and "Totale IVA"; so does every line of the VAT registers.
// Each document is saved by the save service as its window would, opened in its window and printed
// with "Stampa" (the PDF read back with pdftotext), or listed in a register printed from "Riepilogo
// IVA".

#include "ProvaFatture.h"

#include "CreazioneDatabase.h"
#include "IvaSpese.h"
#include "OperazioniDifferite.h"
#include "Report.h"
#include "RiepilogoIva.h"
#include "SalvataggioDocumento.h"
#include "SelezioneStampa.h"
#include "TestoPdf.h"

#include <QDeadlineTimer>
#include <QRadioButton>

namespace {

// Every window whose print shows a VAT table, with the layout "Stampa" prints (empty: the
// window's fixed one) and the tool of a further print with one (0: none).
struct StampaConIva {
    const char* finestra;
    const char* layout;
    int dettaglio = 0;
};
const StampaConIva Stampe[] = {
    {"FattureEmesse", "Fattura.rpt"},
    {"FattureAccompagnatorie", "FatturaAccompagnatoria.rpt"},
    {"NoteCredito", "Fattura.rpt"},
    {"OrdiniDaCliente", "Ordine.rpt"},
    {"Offerte", "Offerta.rpt", 25},
    {"OrdiniAFornitore", "Ordine.rpt"},
    {"FattureRicevute", ""},
    {"NoteCreditoRicevute", ""},
    {"DDTRicevuti", ""},
};
StampaConIva stampaDi(const char* finestra) {
    for (const StampaConIva& s : Stampe)
        if (QString(s.finestra) == finestra)
            return s;
    return {finestra, ""};
}

std::vector<FinestraFatture> finestreConIva() {
    std::vector<FinestraFatture> tutte = finestreFatture();
    for (const auto& l : {finestreNoteCredito(), finestreRicevute()})
        tutte.insert(tutte.end(), l.begin(), l.end());
    tutte.push_back(finestraOrdini());
    tutte.push_back(finestraOfferte());
    tutte.push_back(finestraOrdiniFornitore());
    return tutte;
}

// A line of a printed VAT table.
struct RigaIva {
    QString codice;
    double imponibile = 0;
    double imposta = 0;
};

double importo(QString t) {
    return t.remove('.').replace(',', '.').toDouble();
}

class StampaRiepilogoIva : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        ASSERT_NO_FATAL_FAILURE(copiaLayout());
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Ridotta', 10)");
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    }

    // A row of a document: its amount (price of one piece), VAT code and rate.
    struct Riga {
        double imponibile;
        const char* codice;
        double aliquota;
    };

    // Writes a document of the window's kind with `righe` (one row of 822,00 at code 22 unless
    // told) and `spese` of collection costs, and saves it as the window would (the taxable total
    // holds the costs).
    void salva(int id, double spese, const QVector<Riga>& righe = {{822, "22", 22}}) {
        const TabelleDocumento t = tabelle();
        const bool acquisto = t.testa.startsWith("ACQ");
        sql(QString("INSERT INTO %1 (IDDoc) VALUES (:id)").arg(t.testa), {{"id", id}});
        double imponibile = 0, imposta = 0;
        for (int r = 0; r < righe.size(); ++r) {
            const double iva = righe[r].imponibile * righe[r].aliquota / 100;
            sql(QString(
                    "INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione, CodUnMis, Qta, ValoreUnitario, "
                    "PercSconto1, PercSconto2, CodIVA, CodConto, Imponibile, Imposta, Totale, "
                    "FattoreConversione) "
                    "VALUES (:id, :r, 1, 'Consulenza', 'PZ', 1, :p, 0, 0, :c, :conto, :p, :iva, :tot, 1)")
                    .arg(t.righe),
                {{"id", id},
                 {"r", r + 1},
                 {"p", righe[r].imponibile},
                 {"c", righe[r].codice},
                 {"conto", profilo().contoRighe},
                 {"iva", iva},
                 {"tot", righe[r].imponibile + iva}});
            imponibile += righe[r].imponibile;
            imposta += iva;
        }
        const ProfiloDocumento& p = profilo();
        DocumentoDaSalvare d;
        d.testa.idDoc = id;
        d.testa.idAnagrafica = acquisto ? 9 : 1;
        d.testa.dataDocumento = QDate(2026, 3, 10);
        if (p.regole.serieNumerazione.isEmpty())
            d.testa.numeroDocumento = "F-77";
        d.testa.codPagamento = "RD";
        d.testa.codListino = "L1";
        d.testa.totImponibile = imponibile + spese;
        d.testa.totImpostaMostrata = imposta;
        d.testa.totDocumentoMostrato = imponibile + imposta + spese;
        d.testa.totDaPagare = d.testa.totDocumentoMostrato;
        d.colonne = {p.ha(C::Suffisso),       p.ha(C::Deposito),     p.ha(C::ScadenzeInFattura),
                     p.ha(C::SpeseSped),      p.ha(C::DataEvasione), p.ha(C::InEvidenza),
                     p.ha(C::IdNoteArticoli), p.ha(C::TotDaPagare),  p.ha(C::Acconto),
                     p.ha(C::DepositoDest),   p.ha(C::DataFineVal)};
        d.piede.speseIncasso = spese;
        SalvataggioDocumento::salva(form, d, p.regole);
    }

    // Opens the document in its window and presses the print tool `strumento` ("Stampa" on the
    // kind's layout, or a further print): the PDF.
    QByteArray stampa(int id, int strumento) {
        const char* layout = stampaDi(std::get<1>(GetParam()).nome).layout;
        EditorDocumento& f = finestra();
        apri(f, id);
        if (*layout) {
            const int i = f.fincati->findText(layout);
            EXPECT_GE(i, 0) << layout;
            f.fincati->setCurrentIndex(i);
        }
        RisposteProva r;
        premi(f, strumento);
        EXPECT_TRUE(r.richieste.isEmpty());
        Report* viewer = Report::aperta();
        return viewer ? viewer->pdf() : QByteArray();
    }

    // Document `id` opened in the shown window `f`, "Modifica" and "Salva" with nothing changed:
    // the save says nothing.
    void risalva(EditorDocumento& f, int id) {
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        apri(f, id);
        clicStrumento(f, 1);
        RisposteProva r;
        clicStrumento(f, 3);
        EXPECT_EQ(testi(r).join(' ').toStdString(), "");
    }

    // The VAT table of the PDF's last page: the lines under its heading "Cod. IVA", each
    // starting with the code (none on a line of costs charged without one), then (where printed)
    // the rate, the taxable and the VAT; the totals stand beside it, on the right of the same lines.
    static QVector<RigaIva> tabellaIva(const TestoPdf& pdf) {
        const QString n = QString::number(pdf.pagine());
        static const QRegularExpression riga(
            R"(^(\S*)\s+(?:\d+,\d\d %\s+)?(-?[\d.]+,\d\d)\s+(-?[\d.]+,\d\d)(?:\s{2,}|$))");
        QVector<RigaIva> righe;
        bool tabella = false;
        for (const QString& l : pdf.testo({"-layout", "-f", n, "-l", n}).split('\n')) {
            if (!tabella) {
                tabella = l.trimmed().startsWith("Cod. IVA");
                continue;
            }
            const auto m = riga.match(l);
            if (!m.hasMatch())
                break;
            righe.append({m.captured(1), importo(m.captured(2)), importo(m.captured(3))});
        }
        return righe;
    }
    static double totale(const TestoPdf& pdf, const char* voce) {
        const auto m = QRegularExpression(QString(voce) + "\\s+€ (-?[\\d.]+,\\d\\d)").match(pdf.testo());
        return m.hasMatch() ? importo(m.captured(1)) : -1;
    }
    static QString testo(const QVector<RigaIva>& righe) {
        QStringList l;
        for (const RigaIva& r : righe)
            l << QString("%1 %2 %3").arg(r.codice).arg(r.imponibile, 0, 'f', 2).arg(r.imposta, 0, 'f', 2);
        return l.join(" | ");
    }
};

TEST_P(StampaRiepilogoIva, LaTabellaIvaComprendeLeSpeseEDaITotali) {
    const struct {
        const char* salvato; // the expense code when the document is saved
        const char* stampa;  // and when it is printed again
        bool primaDelPiede;  // the footer cleared of the code and rate, as saved before it kept them
        const char* righe;
        double imponibile, imposta;
    } casi[] = {
        // The costs at the goods' code: one line.
        {"22", "22", false, "22 827.00 181.94", 827.00, 181.94},
        // The costs at another code: a line of their own, after the goods'.
        {"10", "10", false, "22 822.00 180.84 | 10 5.00 0.50", 827.00, 181.34},
        // Saved with no expense code, printed once it is 22: the costs stay without VAT.
        {"", "22", false, "22 822.00 180.84 |  5.00 0.00", 827.00, 180.84},
        // Saved at 22, printed once it is 10: still at 22, in the goods' line.
        {"22", "10", false, "22 827.00 181.94", 827.00, 181.94},
        // Saved before the footer kept the code and not filled yet: the costs keep the VAT the totals
        // show, under the code whose rate gives it, as the update will fill the footer, whatever the
        // expense code is now.
        {"10", "10", true, "22 822.00 180.84 | 10 5.00 0.50", 827.00, 181.34},
        {"10", "22", true, "22 822.00 180.84 | 10 5.00 0.50", 827.00, 181.34},
    };
    const TabelleDocumento t = tabelle();
    int id = 40;
    for (const auto& c : casi) {
        SCOPED_TRACE(QString("%1 -> %2").arg(c.salvato, c.stampa).toStdString());
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = :c", {{"c", c.salvato}});
        salva(++id, 5);
        ASSERT_NEAR(
            valore(QString("SELECT TotImponibile FROM %1 WHERE IDDoc = :id").arg(t.testa), {{"id", id}})
                .toDouble(),
            827, 1e-9);
        // The footer keeps the code and rate charged; its slots still leave the costs out.
        EXPECT_EQ(valore(QString("SELECT CodIVASpese FROM %1 WHERE IDDoc = :id").arg(t.piede), {{"id", id}}),
                  c.salvato);
        EXPECT_DOUBLE_EQ(
            valore(QString("SELECT PercIVASpese FROM %1 WHERE IDDoc = :id").arg(t.piede), {{"id", id}})
                .toDouble(),
            QString(c.salvato).toDouble());
        EXPECT_EQ(valore(QString("SELECT CodIVA1 FROM %1 WHERE IDDoc = :id").arg(t.piede), {{"id", id}}),
                  "22");
        if (!profilo().regole.slotIvaSoloCodici) {
            EXPECT_DOUBLE_EQ(
                valore(QString("SELECT Imponibile1 FROM %1 WHERE IDDoc = :id").arg(t.piede), {{"id", id}})
                    .toDouble(),
                822);
        }
        if (c.primaDelPiede)
            sql(QString("UPDATE %1 SET CodIVASpese = NULL, PercIVASpese = NULL WHERE IDDoc = :id")
                    .arg(t.piede),
                {{"id", id}});
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = :c", {{"c", c.stampa}});
        const int dettaglio = stampaDi(std::get<1>(GetParam()).nome).dettaglio;
        for (const int strumento : {6, dettaglio}) {
            if (!strumento)
                continue;
            SCOPED_TRACE(strumento);
            const TestoPdf pdf(stampa(id, strumento));
            ASSERT_GE(pdf.pagine(), 1) << "pdftotext (poppler-utils) must read the PDF";
            const QVector<RigaIva> righe = tabellaIva(pdf);
            EXPECT_EQ(testo(righe).toStdString(), c.righe) << pdf.testo().toStdString();
            EXPECT_DOUBLE_EQ(totale(pdf, "Totale imponibile"), c.imponibile);
            EXPECT_DOUBLE_EQ(totale(pdf, "Totale IVA"), c.imposta);
            double imponibile = 0, imposta = 0;
            for (const RigaIva& r : righe) {
                imponibile += r.imponibile;
                imposta += r.imposta;
            }
            EXPECT_NEAR(imponibile, c.imponibile, 0.001);
            EXPECT_NEAR(imposta, c.imposta, 0.001);
            // The costs read as part of the taxable amount, printed under it and before the VAT.
            const QString t = pdf.testo();
            const int parte = t.indexOf(QRegularExpression("di cui spese incasso\\s+€ 5,00"));
            EXPECT_GT(parte, t.indexOf("Totale imponibile")) << t.toStdString();
            EXPECT_LT(parte, t.indexOf("Totale IVA"));
            chiudiStampa();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Finestre, StampaRiepilogoIva,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreConIva())),
                         nomeProvaFatture);

// The kinds a VAT register lists: the sales register's invoices, accompanying invoices and
// credit notes, the purchase register's received invoices and credit notes.
std::vector<FinestraFatture> finestreRegistri() {
    std::vector<FinestraFatture> l = finestreFatture();
    for (const auto& f : finestreNoteCredito())
        l.push_back(f);
    l.push_back(finestreRicevute()[0]);
    return l;
}

// A line of a VAT register: the breakdown printed beside the document, and its taxable and VAT.
struct RigaRegistro {
    QVector<RigaIva> ripartizione;
    double imponibile = 0;
    double imposta = 0;
};

class RegistriIva : public StampaRiepilogoIva {
protected:
    void SetUp() override {
        StampaRiepilogoIva::SetUp();
        for (const char* m : {"Rpt/Contabilita/RegVendite.rpt", "Rpt/Contabilita/RegAcquisti.rpt"})
            ASSERT_TRUE(copiaModello(m)) << m;
        SelezioneStampa::impostaOggi({2026, 3, 31});
        sql("DELETE FROM SCAD_ParametriIVA");
        sql("INSERT INTO SCAD_ParametriIVA (IVATrimestrale) VALUES (1)");
    }
    void TearDown() override {
        SelezioneStampa::impostaOggi({});
        StampaRiepilogoIva::TearDown();
    }

    // The register of the kind's family for the first quarter of 2026, printed from "Riepilogo
    // IVA" as a user does: its HTML.
    QString registro() {
        RiepilogoIva f(objForm());
        f.show();
        QTest::mouseClick(tabelle().testa.startsWith("ACQ") ? f.Option1 : f.Option2, Qt::LeftButton);
        f.ActiveBar22->Tools(6).trigger();
        Report* r = Report::aperta();
        return r && r->documento() ? r->documento()->html() : QString();
    }
    static QVector<RigaIva> voci(const QString& html, const QRegularExpression& re) {
        QVector<RigaIva> l;
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            l.append({m.captured(1), importo(m.captured(2)), importo(m.captured(3))});
        }
        return l;
    }
    // The documents' lines, in the register's order.
    static QVector<RigaRegistro> righe(const QString& html) {
        static const QRegularExpression riga(
            R"re(class="aliquota">(.*?)</td>\s*<td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td>)re",
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression voce(R"(([^:<>]*): (-?[\d.]+,\d\d) / (-?[\d.]+,\d\d)<br>)");
        QVector<RigaRegistro> l;
        for (auto it = riga.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            l.append({voci(m.captured(1), voce), importo(m.captured(2)), importo(m.captured(3))});
        }
        return l;
    }
    // The summary per code, and the period's totals.
    static QVector<RigaIva> riepilogo(const QString& html) {
        static const QRegularExpression riga(
            R"(<tr><td>([^<]*)</td><td>[^<]*</td><td class="numero">([^<]*)</td><td class="numero">([^<]*)</td></tr>)");
        return voci(html, riga);
    }
    static RigaIva totali(const QString& html) {
        const auto m =
            QRegularExpression(R"(Totali del periodo</td><td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td>)")
                .match(html);
        return m.hasMatch() ? RigaIva{{}, importo(m.captured(1)), importo(m.captured(2))}
                            : RigaIva{"-", -1, -1};
    }
    // Lines added up per code (a line of costs without a code, "Spese", under no code), in code order.
    static QMap<QString, RigaIva> perCodice(const QVector<RigaIva>& l) {
        QMap<QString, RigaIva> m;
        for (const RigaIva& r : l) {
            const QString codice = r.codice == "Spese" ? QString() : r.codice;
            m[codice].codice = codice;
            m[codice].imponibile += r.imponibile;
            m[codice].imposta += r.imposta;
        }
        return m;
    }
};

// Documents saved at one expense code and registered after it changed: each line shows the costs
// at the code and rate its save charged, and adds up to its own taxable and VAT; the summary holds
// the lines' codes and adds up to the period's totals. Credit notes count negative; a received
// one keeps no split per code.
TEST_P(RegistriIva, OgniRigaESommaComeIlSalvataggioLHaCaricata) {
    const struct {
        const char* salvato;
        const char* registro;
        double spese;
        const char* ripartizione; // of an invoice
        double imposta;
    } passi[] = {
        // Saved with no expense code, registered once it is 22: the costs stay without VAT.
        {"", "22", 5, "22 822.00 180.84 | Spese 5.00 0.00", 180.84},
        // Saved at 22, registered once it is 10: still at 22, in the goods' line.
        {"22", "10", 5, "22 827.00 181.94", 181.94},
        // No costs: the footer's slots alone.
        {"10", "10", 0, "22 822.00 180.84", 180.84},
    };
    const double segno = profilo().regole.notaCredito ? -1 : 1;
    const bool ripartita = !profilo().regole.slotIvaSoloCodici;
    for (int p = 0; p < int(std::size(passi)); ++p) {
        SCOPED_TRACE(QString("%1 -> %2").arg(passi[p].salvato, passi[p].registro).toStdString());
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = :c", {{"c", passi[p].salvato}});
        salva(41 + p, passi[p].spese);
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = :c", {{"c", passi[p].registro}});
        const QString html = registro();
        const QVector<RigaRegistro> l = righe(html);
        ASSERT_EQ(l.size(), p + 1) << html.toStdString();
        QVector<RigaIva> tutte;
        for (int i = 0; i <= p; ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(l[i].imponibile, segno * (822 + passi[i].spese));
            EXPECT_DOUBLE_EQ(l[i].imposta, segno * passi[i].imposta);
            QVector<RigaIva> r = l[i].ripartizione;
            double imponibile = 0, imposta = 0;
            for (RigaIva& v : r) {
                imponibile += v.imponibile;
                imposta += v.imposta;
                v.imponibile = segno * v.imponibile + 0.0;
                v.imposta = segno * v.imposta + 0.0;
            }
            tutte += l[i].ripartizione;
            EXPECT_EQ(testo(r).toStdString(), ripartita ? passi[i].ripartizione : "");
            if (!ripartita)
                continue;
            EXPECT_NEAR(imponibile, l[i].imponibile, 0.001);
            EXPECT_NEAR(imposta, l[i].imposta, 0.001);
        }
        const QVector<RigaIva> sommario = riepilogo(html);
        const RigaIva periodo = totali(html);
        double imponibile = 0, imposta = 0;
        for (const RigaIva& r : sommario) {
            imponibile += r.imponibile;
            imposta += r.imposta;
        }
        EXPECT_NEAR(imponibile, periodo.imponibile, 0.001) << html.toStdString();
        EXPECT_NEAR(imposta, periodo.imposta, 0.001);
        if (ripartita) {
            EXPECT_EQ(testo(perCodice(sommario).values()).toStdString(),
                      testo(perCodice(tutte).values()).toStdString());
        }
        chiudiStampa();
    }
}

// Documents an earlier version saved (before the footer kept the costs' code and rate): one while
// the company had no expense code, its costs charged no VAT, one at "A" when it was 20 %. After the
// login's update, with "A" at 21 %, a later "V" at 20 % and the expense code 22, "Modifica" and
// "Salva" with nothing changed, the reprint and the register keep every amount: the first costs
// without VAT and without a code, the second at 20 % under "V".
TEST_P(RegistriIva, UnDocumentoDellaVersionePrecedenteTieneISuoiImporti) {
    sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('A', 'Ordinaria di allora', 20)");
    const struct {
        int id;
        const char* salvato;
        const char* righe; // of the VAT table, printed and registered ("Spese": costs without a code)
        double imposta;
    } documenti[] = {
        {41, "", "22 822.00 180.84 | Spese 5.00 0.00", 180.84},
        {42, "A", "22 822.00 180.84 | V 5.00 1.00", 181.84},
    };
    const TabelleDocumento t = tabelle();
    for (const auto& d : documenti) {
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = :c", {{"c", d.salvato}});
        salva(d.id, 5);
    }
    comeVersionePrecedente(Connessioni::apri(db->parametri()));
    sql("UPDATE TAB_IVA SET PercIVA = 21 WHERE CodIVA = 'A'");
    sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('V', 'Ordinaria', 20)");
    Connessioni::chiudiTutte();
    CreazioneDatabase::aggiorna(db->parametri());
    sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");

    const double segno = profilo().regole.notaCredito ? -1 : 1;
    const bool ripartita = !profilo().regole.slotIvaSoloCodici;
    auto importi = [&](int id) {
        return valore(QString("SELECT TotImposta FROM %1 WHERE IDDoc = :id").arg(t.testa), {{"id", id}})
                   .toStdString() +
               " " +
               valore(QString("SELECT TotDocumento FROM %1 WHERE IDDoc = :id").arg(t.testa), {{"id", id}})
                   .toStdString();
    };
    for (const auto& d : documenti) {
        SCOPED_TRACE(d.id);
        const std::string prima = importi(d.id);
        EXPECT_DOUBLE_EQ(std::abs(valore(QString("SELECT TotImposta FROM %1 WHERE IDDoc = :id").arg(t.testa),
                                         {{"id", d.id}})
                                      .toDouble()),
                         d.imposta);
        EditorDocumento& f = finestra();
        ASSERT_NO_FATAL_FAILURE(risalva(f, d.id));
        EXPECT_EQ(importi(d.id), prima);
        EXPECT_EQ(f.testo(C::TotImposta).toStdString(),
                  EditorDocumento::formatoImporto(d.imposta).toStdString());

        const TestoPdf pdf(stampa(d.id, 6));
        ASSERT_GE(pdf.pagine(), 1) << "pdftotext (poppler-utils) must read the PDF";
        EXPECT_EQ(testo(tabellaIva(pdf)).toStdString(), QString(d.righe).replace("Spese", "").toStdString())
            << pdf.testo().toStdString();
        EXPECT_DOUBLE_EQ(totale(pdf, "Totale IVA"), d.imposta);
        chiudiStampa();
    }

    const QString html = registro();
    const QVector<RigaRegistro> l = righe(html);
    ASSERT_EQ(l.size(), 2) << html.toStdString();
    QVector<RigaIva> tutte;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(l[i].imposta, segno * documenti[i].imposta);
        QVector<RigaIva> r = l[i].ripartizione;
        for (RigaIva& v : r) {
            v.imponibile = segno * v.imponibile + 0.0;
            v.imposta = segno * v.imposta + 0.0;
        }
        tutte += l[i].ripartizione;
        EXPECT_EQ(testo(r).toStdString(), ripartita ? documenti[i].righe : "");
    }
    const QVector<RigaIva> sommario = riepilogo(html);
    double imposta = 0;
    for (const RigaIva& r : sommario)
        imposta += r.imposta;
    EXPECT_NEAR(imposta, segno * (180.84 + 181.84), 0.001) << html.toStdString();
    EXPECT_NEAR(totali(html).imposta, segno * (180.84 + 181.84), 0.001);
    if (ripartita) {
        EXPECT_EQ(testo(perCodice(sommario).values()).toStdString(),
                  testo(perCodice(tutte).values()).toStdString());
    }
    chiudiStampa();
}

INSTANTIATE_TEST_SUITE_P(Finestre, RegistriIva,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreRegistri())),
                         nomeProvaFatture);

// The issued invoices of a period, which "Operazioni differite" prints together.
class StampaDifferita : public RegistriIva {};

// The month's invoices printed together from "Operazioni differite" over footers not filled yet
// show each VAT table as they do once the update filled them, the costs' code with its rate: at the
// goods' code, at a code only another invoice's rows hold, then also at a code no line holds.
TEST_P(StampaDifferita, LeFattureStampateInsiemeComeDopoLAggiornamento) {
    sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('4', 'Minima', 4)");
    const auto stampa = [] {
        OperazioniDifferite f(objForm());
        f.show();
        f.ActiveBar22->Tools(6).trigger();
        Report* r = Report::aperta();
        const QString html = r && r->documento() ? r->documento()->html() : QString();
        chiudiStampa();
        return html;
    };
    const struct {
        int id;
        const char* codiceSpese;
        QVector<Riga> righe;
    } fatture[] = {
        {41, "10", {{822, "22", 22}}},
        {42, "22", {{100, "10", 10}}},
        {43, "22", {{822, "22", 22}, {100, "10", 10}}},
        {44, "4", {{822, "22", 22}}},
    };
    for (const int quante : {3, 4}) {
        SCOPED_TRACE(quante);
        for (int i = quante == 3 ? 0 : 3; i < quante; ++i) {
            sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = :c", {{"c", fatture[i].codiceSpese}});
            salva(fatture[i].id, 5, fatture[i].righe);
        }
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
        ASSERT_TRUE(CreazioneDatabase::riempiIvaSpese(db->parametri(), "VEN_Footer"));
        const QString riempite = stampa();
        EXPECT_EQ(riempite.count("<td>10</td><td>10,00 %</td>"), 3) << riempite.toStdString();
        EXPECT_EQ(riempite.count("<td>4</td><td>4,00 %</td>"), quante == 4 ? 1 : 0);
        sql("UPDATE VEN_Footer SET CodIVASpese = NULL, PercIVASpese = NULL");
        EXPECT_EQ(stampa().toStdString(), riempite.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Finestre, StampaDifferita,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::Values(finestreFatture()[0])),
                         nomeProvaFatture);

// Every window with a VAT table, and its register when a register lists its kind.
class ImportiConSegno : public RegistriIva {
protected:
    bool nelRegistro() const { return QList<int>{4, 5, 22, 13, 25}.contains(tipo()); }
};

// Documents of each kind whose total is negative (on a credit note: whose rows are), whose costs
// charged no VAT, whose rows cancel out, or whose rows hold more codes than the footer's five
// slots, made a company of an earlier version: the update fills each footer with the code and rate
// the save charged, and each prints (every layout of the kind), registers and saves again
// unchanged ("Modifica" and "Salva" with nothing changed) with the same amounts, once filled and
// with the footer not filled yet. The head's VAT has the sign of the document's kind, never of its
// total.
TEST_P(ImportiConSegno, DallaVersionePrecedenteConTotaliNegativi) {
    const struct Caso {
        const char* nome;
        QVector<Riga> righe;
        const char* codiceSpese; // the expense code at the save ("": none, no VAT on the costs)
        double aliquotaSpese;
        double imponibile, imposta;        // the document's own, as its rows and costs give them
        const char* tabella;               // its VAT table ("Spese": costs under no code), filled or not
        // The code beyond the footer's five slots, with its taxable and VAT: a layout that reads
        // the rows (the received credit note's) prints it last, the others and the registers,
        // which read the slots, leave it out.
        RigaIva oltreCinque = {};
    } casi[] = {
        {"positivo", {{100, "22", 22}}, "22", 22, 105, 23.10, "22 105.00 23.10"},
        {"negativo", {{-100, "22", 22}}, "22", 22, -95, -20.90, "22 -95.00 -20.90"},
        {"spese senza IVA", {{-100, "22", 22}}, "", 0, -95, -22, "22 -100.00 -22.00 | Spese 5.00 0.00"},
        {"righe che si annullano", {{100, "22", 22}, {-100, "22", 22}}, "22", 22, 5, 1.10, "22 5.00 1.10"},
        // Costs at another code than the expense code: under that code.
        {"spese a un altro codice",
         {{-100, "22", 22}},
         "10",
         10,
         -95,
         -21.50,
         "22 -100.00 -22.00 | 10 5.00 0.50"},
        // Six codes and the costs at 22: the slots hold the first five codes in order, the head's VAT
        // the sixth's too; the costs' VAT is theirs alone.
        {"sei codici",
         {{100, "10", 10}, {100, "22", 22}, {100, "4", 4}, {100, "5", 5}, {100, "6", 6}, {100, "R", 5}},
         "22",
         22,
         605,
         53.10,
         "10 100.00 10.00 | 22 105.00 23.10 | 4 100.00 4.00 | 5 100.00 5.00 | 6 100.00 6.00",
         {"R", 100, 5}},
    };
    for (const char* codice : {"4", "5", "6"})
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, 'Aliquota', :c)",
            {{"c", codice}});
    sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('R', 'Ridotta', 5)");
    const int primo = 41;
    const TabelleDocumento t = tabelle();
    const double segno = profilo().regole.notaCredito ? -1 : 1;
    const bool ripartita = !profilo().regole.slotIvaSoloCodici;
    auto importi = [&](int id) {
        return valore(
                   QString("SELECT TotImposta || ' ' || TotDocumento FROM %1 WHERE IDDoc = :id").arg(t.testa),
                   {{"id", id}})
            .toStdString();
    };
    auto codiceSpese = [&](int id) {
        const QString c =
            valore(QString("SELECT COALESCE(CodIVASpese, '-') FROM %1 WHERE IDDoc = :id").arg(t.piede),
                   {{"id", id}});
        const QString a =
            valore(QString("SELECT PercIVASpese FROM %1 WHERE IDDoc = :id").arg(t.piede), {{"id", id}});
        return ((c.isEmpty() ? "-" : c) + " " + (a == "<null>" ? a : QString::number(a.toDouble())))
            .toStdString();
    };
    std::vector<std::string> salvati;
    for (int i = 0; i < int(std::size(casi)); ++i) {
        SCOPED_TRACE(casi[i].nome);
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = :c", {{"c", casi[i].codiceSpese}});
        salva(primo + i, 5, casi[i].righe);
        const Parametri id{{"id", primo + i}};
        EXPECT_DOUBLE_EQ(
            valore(QString("SELECT TotImposta FROM %1 WHERE IDDoc = :id").arg(t.testa), id).toDouble(),
            segno * casi[i].imposta);
        EXPECT_DOUBLE_EQ(
            valore(QString("SELECT TotDocumento FROM %1 WHERE IDDoc = :id").arg(t.testa), id).toDouble(),
            casi[i].imponibile + casi[i].imposta);
        salvati.push_back(importi(primo + i));
    }
    comeVersionePrecedente(Connessioni::apri(db->parametri()));
    sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    Connessioni::chiudiTutte();
    CreazioneDatabase::aggiorna(db->parametri());
    for (int i = 0; i < int(std::size(casi)); ++i)
        EXPECT_EQ(codiceSpese(primo + i), QString("%1 %2")
                                              .arg(*casi[i].codiceSpese ? casi[i].codiceSpese : "-")
                                              .arg(casi[i].aliquotaSpese)
                                              .toStdString())
            << casi[i].nome;

    // Each document printed in its window, on every layout of the kind that shows a VAT table.
    const auto stampe = [&] {
        const int dettaglio = stampaDi(std::get<1>(GetParam()).nome).dettaglio;
        for (int i = 0; i < int(std::size(casi)); ++i) {
            const Caso& c = casi[i];
            SCOPED_TRACE(c.nome);
            QString attesa = c.tabella;
            if (!ripartita && !c.oltreCinque.codice.isEmpty())
                attesa += " | " + testo({c.oltreCinque});
            for (const int strumento : {6, dettaglio}) {
                if (!strumento)
                    continue;
                SCOPED_TRACE(strumento);
                const TestoPdf pdf(stampa(primo + i, strumento));
                ASSERT_GE(pdf.pagine(), 1) << "pdftotext (poppler-utils) must read the PDF";
                EXPECT_EQ(testo(tabellaIva(pdf)).toStdString(),
                          QString(attesa).replace("Spese", "").toStdString())
                    << pdf.testo().toStdString();
                EXPECT_DOUBLE_EQ(totale(pdf, "Totale imponibile"), c.imponibile);
                EXPECT_DOUBLE_EQ(totale(pdf, "Totale IVA"), c.imposta);
                chiudiStampa();
            }
        }
    };
    // The register of the quarter: each document's line and breakdown, a credit note's negative,
    // the summary adding up to the period's totals but for the codes beyond the slots.
    const auto registroDelTrimestre = [&] {
        if (!nelRegistro())
            return;
        const QString html = registro();
        const QVector<RigaRegistro> l = righe(html);
        ASSERT_EQ(l.size(), int(std::size(casi))) << html.toStdString();
        QVector<RigaIva> tutte;
        double imponibile = 0, imposta = 0, impostaPeriodo = 0;
        for (int i = 0; i < l.size(); ++i) {
            const Caso& c = casi[i];
            SCOPED_TRACE(c.nome);
            EXPECT_DOUBLE_EQ(l[i].imponibile, segno * c.imponibile);
            EXPECT_DOUBLE_EQ(l[i].imposta, segno * c.imposta);
            imponibile += l[i].imponibile - (ripartita ? segno * c.oltreCinque.imponibile : 0);
            imposta += l[i].imposta - (ripartita ? segno * c.oltreCinque.imposta : 0);
            impostaPeriodo += l[i].imposta;
            tutte += l[i].ripartizione;
            QVector<RigaIva> r = l[i].ripartizione;
            for (RigaIva& v : r) {
                v.imponibile = segno * v.imponibile + 0.0;
                v.imposta = segno * v.imposta + 0.0;
            }
            EXPECT_EQ(testo(r).toStdString(), ripartita ? c.tabella : "");
        }
        const QVector<RigaIva> sommario = riepilogo(html);
        double imponibileSommario = 0, impostaSommario = 0;
        for (const RigaIva& r : sommario) {
            imponibileSommario += r.imponibile;
            impostaSommario += r.imposta;
        }
        EXPECT_NEAR(imponibileSommario, imponibile, 0.001) << html.toStdString();
        EXPECT_NEAR(impostaSommario, imposta, 0.001);
        EXPECT_NEAR(totali(html).imposta, impostaPeriodo, 0.001);
        if (ripartita) {
            EXPECT_EQ(testo(perCodice(sommario).values()).toStdString(),
                      testo(perCodice(tutte).values()).toStdString());
        }
        chiudiStampa();
    };
    // "Modifica" and "Salva" on each document with nothing changed: the same totals, and the
    // footer keeps (or is filled with) the rate the first save charged.
    const auto salvaDiNuovo = [&] {
        for (int i = 0; i < int(std::size(casi)); ++i) {
            SCOPED_TRACE(casi[i].nome);
            EditorDocumento& f = finestra();
            ASSERT_NO_FATAL_FAILURE(risalva(f, primo + i));
            EXPECT_FALSE(f.inModifica());
            EXPECT_EQ(importi(primo + i), salvati[i]);
            EXPECT_DOUBLE_EQ(valore(QString("SELECT PercIVASpese FROM %1 WHERE IDDoc = :id").arg(t.piede),
                                    {{"id", primo + i}})
                                 .toDouble(),
                             casi[i].aliquotaSpese);
            f.close();
        }
    };
    {
        SCOPED_TRACE("riempito");
        stampe();
        registroDelTrimestre();
        salvaDiNuovo();
    }
    {
        SCOPED_TRACE("non ancora riempito");
        sql(QString("UPDATE %1 SET CodIVASpese = NULL, PercIVASpese = NULL").arg(t.piede));
        stampe();
        registroDelTrimestre();
        salvaDiNuovo();
    }
}

// Footers not filled yet that another workstation's login fills while a print reads them, after
// the print read their VAT lines and before it works out their costs' code: each document's VAT
// table, on every layout of its kind, and its line in the register show the costs at the code and
// rate the footer then holds, as the register's summary does; costs at the goods' code (one line)
// and at another code (a line of their own).
TEST_P(ImportiConSegno, UnPiedeRiempitoDaUnAltraPostazioneDuranteLaStampa) {
    const struct {
        int id;
        const char* codiceSpese;
        const char* tabella;
    } casi[] = {
        {41, "22", "22 827.00 181.94"},
        {42, "10", "22 822.00 180.84 | 10 5.00 0.50"},
    };
    for (const auto& c : casi) {
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = :c", {{"c", c.codiceSpese}});
        salva(c.id, 5);
    }
    sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    const TabelleDocumento t = tabelle();
    const auto svuota = [&] {
        sql(QString("UPDATE %1 SET CodIVASpese = NULL, PercIVASpese = NULL").arg(t.piede));
    };
    const ParametriConnessione altra = db->altraPostazione("P1");
    int riempimenti = 0;
    IvaSpese::impostaPrimaDiCompletare([&] {
        ++riempimenti;
        EXPECT_TRUE(CreazioneDatabase::riempiIvaSpese(altra, t.piede, 1000, QDeadlineTimer(60000)));
    });
    struct Sgancia {
        ParametriConnessione altra;
        ~Sgancia() {
            IvaSpese::impostaPrimaDiCompletare({});
            Connessioni::chiudi(altra);
        }
    } sgancia{altra};

    const int dettaglio = stampaDi(std::get<1>(GetParam()).nome).dettaglio;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.codiceSpese);
        for (const int strumento : {6, dettaglio}) {
            if (!strumento)
                continue;
            SCOPED_TRACE(strumento);
            svuota();
            riempimenti = 0;
            const TestoPdf pdf(stampa(c.id, strumento));
            ASSERT_GE(pdf.pagine(), 1) << "pdftotext (poppler-utils) must read the PDF";
            EXPECT_GE(riempimenti, 1) << "filled while the print read it";
            EXPECT_EQ(testo(tabellaIva(pdf)).toStdString(), c.tabella) << pdf.testo().toStdString();
            chiudiStampa();
        }
    }
    if (!nelRegistro())
        return;
    svuota();
    riempimenti = 0;
    const QString html = registro();
    const bool ripartita = !profilo().regole.slotIvaSoloCodici;
    if (ripartita)
        EXPECT_GE(riempimenti, 1) << "filled while the register read it";
    const QVector<RigaRegistro> l = righe(html);
    ASSERT_EQ(l.size(), int(std::size(casi))) << html.toStdString();
    const double segno = profilo().regole.notaCredito ? -1 : 1;
    QVector<RigaIva> tutte;
    for (int i = 0; i < l.size(); ++i) {
        SCOPED_TRACE(casi[i].codiceSpese);
        tutte += l[i].ripartizione;
        QVector<RigaIva> r = l[i].ripartizione;
        for (RigaIva& v : r) {
            v.imponibile = segno * v.imponibile + 0.0;
            v.imposta = segno * v.imposta + 0.0;
        }
        EXPECT_EQ(testo(r).toStdString(), ripartita ? casi[i].tabella : "") << html.toStdString();
    }
    if (ripartita) {
        EXPECT_EQ(testo(perCodice(riepilogo(html)).values()).toStdString(),
                  testo(perCodice(tutte).values()).toStdString());
    }
    chiudiStampa();
}

INSTANTIATE_TEST_SUITE_P(Finestre, ImportiConSegno,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreConIva())),
                         nomeProvaFatture);

} // namespace
