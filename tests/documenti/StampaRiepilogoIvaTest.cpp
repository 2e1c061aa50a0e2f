// The VAT table of every printed document holds the collection costs under their VAT code, so its
// lines add up to the printed "Totale imponibile" and "Totale IVA". Each document is saved by the
// save service as its window would, opened in its window and printed with "Stampa"; the PDF is
// read back with pdftotext.

#include "ProvaFatture.h"

#include "Report.h"
#include "SalvataggioDocumento.h"
#include "TestoPdf.h"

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
        const QString cartella = "Rpt/Fincati/" + profilo().cartellaLayout + "/";
        for (const QString& file :
             QDir(QStringLiteral(QG_RUNTIME_DIR "/") + cartella).entryList({"*.rpt"}, QDir::Files))
            ASSERT_TRUE(copiaModello(cartella + file)) << file.toStdString();
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Ridotta', 10)");
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    }

    // Writes a document of the window's kind with one row of 822,00 at code 22 and `spese` of
    // collection costs, and saves it as the window would (the taxable total holds the costs).
    void salva(int id, double spese) {
        const TabelleDocumento t = tabelle();
        const bool acquisto = t.testa.startsWith("ACQ");
        sql(QString("INSERT INTO %1 (IDDoc) VALUES (:id)").arg(t.testa), {{"id", id}});
        sql(QString(
                "INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione, CodUnMis, Qta, ValoreUnitario, "
                "PercSconto1, PercSconto2, CodIVA, CodConto, Imponibile, Imposta, Totale, "
                "FattoreConversione) "
                "VALUES (:id, 1, 1, 'Consulenza', 'PZ', 1, 822, 0, 0, '22', :conto, 822, 180.84, 1002.84, 1)")
                .arg(t.righe),
            {{"id", id}, {"conto", profilo().contoRighe}});
        const ProfiloDocumento& p = profilo();
        DocumentoDaSalvare d;
        d.testa.idDoc = id;
        d.testa.idAnagrafica = acquisto ? 9 : 1;
        d.testa.dataDocumento = QDate(2026, 3, 10);
        if (p.regole.serieNumerazione.isEmpty())
            d.testa.numeroDocumento = "F-77";
        d.testa.codPagamento = "RD";
        d.testa.codListino = "L1";
        d.testa.totImponibile = 822 + spese;
        d.testa.totImpostaMostrata = 180.84;
        d.testa.totDocumentoMostrato = 1002.84 + spese;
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

    // The VAT table of the PDF's last page: the lines under its heading "Cod. IVA", each
    // starting with the code, then (where printed) the rate, the taxable and the VAT; the totals
    // stand beside it, on the right of the same lines.
    static QVector<RigaIva> tabellaIva(const TestoPdf& pdf) {
        const QString n = QString::number(pdf.pagine());
        static const QRegularExpression riga(
            R"(^\s*(\S+)\s+(?:\d+,\d\d %\s+)?(-?[\d.]+,\d\d)\s+(-?[\d.]+,\d\d)(?:\s{2,}|$))");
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
        const char* codiceSpese;
        const char* righe;
        double imponibile, imposta;
    } casi[] = {
        // The costs at the goods' code: one line.
        {"22", "22 827.00 181.94", 827.00, 181.94},
        // The costs at another code: a line of their own, after the goods'.
        {"10", "22 822.00 180.84 | 10 5.00 0.50", 827.00, 181.34},
    };
    int id = 40;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.codiceSpese);
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = :c", {{"c", c.codiceSpese}});
        salva(++id, 5);
        ASSERT_NEAR(valore(QString("SELECT TotImponibile FROM %1 WHERE IDDoc = :id").arg(tabelle().testa),
                           {{"id", id}})
                        .toDouble(),
                    827, 1e-9);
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
            if (Report* r = Report::aperta())
                r->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Finestre, StampaRiepilogoIva,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreConIva())),
                         nomeProvaFatture);

} // namespace
