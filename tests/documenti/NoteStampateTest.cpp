// A row note typed on several lines in the row long-description editor (F12 on the row's item) is
// stored by the document's "Salva" as typed, line breaks included, and every layout that prints row
// notes prints each of its lines on a line of its own, its text escaped as any other; a note stored
// elsewhere with CR LF breaks is kept as stored when the editor only shows it, and prints the same.

#include "ProvaFatture.h"

#include "DescrizioneSpec.h"
#include "TestoPdf.h"

#include <QCheckBox>

namespace {

// How each window prints its layouts that carry row notes: the layout picked in the layout list
// before "Stampa" (6), or a tool of its own.
struct StampaNote {
    const char* layout;
    int strumento;
};
struct LayoutNote {
    const char* finestra;
    std::vector<StampaNote> stampe;
};
const LayoutNote Layout[] = {
    {"FattureEmesse", {{"Fattura.rpt", 6}}},
    {"FattureAccompagnatorie", {{"FatturaAccompagnatoria.rpt", 6}}},
    {"DDTEmessi", {{"DDT.rpt", 6}}},
    {"OrdiniDaCliente", {{"Ordine.rpt", 6}}},
    {"Offerte", {{"Offerta.rpt", 6}, {"DetOff.rpt", 25}}},
};

std::vector<FinestraFatture> finestreConNote() {
    std::vector<FinestraFatture> l = finestreFatture();
    l.push_back(finestreDDT()[0]);
    l.push_back(finestraOrdini());
    l.push_back(finestraOfferte());
    return l;
}

class NoteStampate : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        ASSERT_NO_FATAL_FAILURE(copiaLayout());
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, DescrizioneAgg, CodIVA, "
            "CodUnMisBase, PrezzoVendita, Lotto, NoMovMag, FuoriProduzione) VALUES ('A1', 1, 'Articolo', "
            "'Dal catalogo', '22', 'PZ', 100, 0, 1, 0)");
    }

    std::vector<StampaNote> stampe() const {
        for (const LayoutNote& l : Layout)
            if (QLatin1String(l.finestra) == QLatin1String(std::get<1>(GetParam()).nome))
                return l.stampe;
        ADD_FAILURE() << "no layout for the window";
        return {};
    }

    // The stored note of row 1 of document `id`.
    QString notaSalvata(int id) {
        return valore("SELECT NoteArticoli FROM Note WHERE IDDoc = :id AND IDRiga = 1 AND TipoTab = 1",
                      {{"id", id}});
    }

    // "Modifica", F12 on row 1's item: `scrivi` types into the editor (nothing: it is only shown), then
    // "OK"; "Stampa Note Articoli" ticked with a click; "Salva". The text the editor showed.
    QString notaDaModifica(EditorDocumento& f, const std::function<void(QPlainTextEdit*)>& scrivi) {
        clicStrumento(f, 1);
        EXPECT_TRUE(f.inModifica());
        QString mostrata = "<not opened>";
        DescrizioneSpec::impostaAzioneModale([&](DescrizioneSpec& d) {
            mostrata = d.Text1->toPlainText();
            if (scrivi)
                scrivi(d.Text1);
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        tasto(f.Fg1, 1, "Articolo", Qt::Key_F12);
        DescrizioneSpec::impostaAzioneModale({});
        auto* stampaNote = f.findChild<QCheckBox*>("Check1");
        EXPECT_NE(stampaNote, nullptr);
        if (stampaNote) {
            EXPECT_EQ(stampaNote->text(), "Stampa Note Articoli");
            if (!stampaNote->isChecked())
                QTest::mouseClick(stampaNote, Qt::LeftButton);
            EXPECT_TRUE(stampaNote->isChecked());
        }
        RisposteProva r;
        clicStrumento(f, 3);
        EXPECT_TRUE(testi(r).isEmpty()) << testi(r).join('\n').toStdString();
        EXPECT_FALSE(f.inModifica());
        return mostrata;
    }

    // The document printed with `s`: the PDF's text as laid out, ligatures folded.
    QString stampa(EditorDocumento& f, const StampaNote& s) {
        if (s.strumento == 6) {
            const int i = f.fincati->findText(s.layout);
            EXPECT_GE(i, 0) << s.layout;
            f.fincati->setCurrentIndex(i);
        }
        RisposteProva r;
        clicStrumento(f, s.strumento);
        EXPECT_TRUE(r.richieste.isEmpty()) << testi(r).join('\n').toStdString();
        Report* viewer = Report::aperta();
        if (!viewer)
            return {};
        const QString testo = TestoPdf(viewer->pdf()).testo().normalized(QString::NormalizationForm_KC);
        viewer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return testo;
    }

    // Each of `righe` stands on a line of the text of its own, right below the one before.
    static void suRigheProprie(const QString& testo, const QStringList& righe) {
        const QStringList linee = testo.split('\n');
        qsizetype prima = -1;
        for (qsizetype n = 0; n < righe.size(); ++n) {
            qsizetype trovata = -1;
            for (qsizetype j = prima + 1; j < linee.size() && trovata < 0; ++j)
                if (linee[j].contains(righe[n]))
                    trovata = j;
            ASSERT_GE(trovata, 0) << righe[n].toStdString() << " not printed in\n" << testo.toStdString();
            if (n > 0)
                EXPECT_EQ(trovata, prima + 1)
                    << righe[n].toStdString() << " is not right below " << righe[n - 1].toStdString() << "\n"
                    << testo.toStdString();
            for (qsizetype m = 0; m < righe.size(); ++m)
                if (m != n)
                    EXPECT_FALSE(linee[trovata].contains(righe[m])) << linee[trovata].toStdString();
            prima = trovata;
        }
    }
};

TEST_P(NoteStampate, OgniRigaDellaNotaSuUnaRigaPropria) {
    fattura(5, QDate(2026, 3, 2), "000005");
    EditorDocumento* f = nuovaFinestra();
    apri(*f, 5);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));

    // Typed with real keys, Enter between the lines; what HTML would take as markup included.
    const QStringList righe{"Prima riga: <misura> & \"finitura\"", "Seconda riga", "Terza, l'ultima"};
    const QString mostrata = notaDaModifica(*f, [&righe](QPlainTextEdit* t) {
        t->selectAll();
        QTest::keyClick(t, Qt::Key_Delete);
        for (qsizetype i = 0; i < righe.size(); ++i) {
            if (i > 0)
                QTest::keyClick(t, Qt::Key_Return);
            QTest::keyClicks(t, righe[i]);
        }
    });
    EXPECT_EQ(mostrata, "Dal catalogo");
    EXPECT_EQ(notaSalvata(5), righe.join('\n'));
    for (const StampaNote& s : stampe()) {
        SCOPED_TRACE(s.layout);
        suRigheProprie(stampa(*f, s), QStringList{"Articolo"} + righe);
    }

    // Written elsewhere with CR LF breaks: the editor shows its lines and, left as it is, keeps the
    // note as stored; each line prints on its own, with no empty line between.
    const QString crlf = "Uno & <due>\r\nTre";
    sql("UPDATE Note SET NoteArticoli = :t WHERE IDDoc = 5 AND IDRiga = 1 AND TipoTab = 1", {{"t", crlf}});
    EXPECT_EQ(notaDaModifica(*f, {}), "Uno & <due>\nTre");
    EXPECT_EQ(notaSalvata(5), crlf);
    for (const StampaNote& s : stampe()) {
        SCOPED_TRACE(s.layout);
        suRigheProprie(stampa(*f, s), {"Articolo", "Uno & <due>", "Tre"});
    }
}

INSTANTIATE_TEST_SUITE_P(Finestre, NoteStampate,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreConNote())),
                         nomeProvaFatture);

} // namespace
