// What a user types in a document window's head reaches the database as typed, or is refused in
// plain words: amounts too large for their column (also when "Salva" is clicked while the box is
// being typed into), and the number box's length.

#include "ProvaFatture.h"

#include "DDTRicevuti/DDTRicevuti.h"
#include "FattureRicevute/FattureRicevute.h"
#include "NoteCreditoRicevute/NoteCreditoRicevute.h"

#include <QToolButton>

namespace {

class Digitati : public Fatture {
protected:
    // A stored document of the kind (one row, quantity 1) opened in edit mode, shown and active.
    EditorDocumento& apriInModifica() {
        fattura(1, QDate(2026, 3, 2), "000001");
        EditorDocumento& f = finestra();
        apri(f, 1);
        {
            RisposteProva r;
            premi(f, 1);
        }
        EXPECT_TRUE(f.inModifica());
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    // A click of the mouse on a tool of the record toolbar.
    static void clic(EditorDocumento& f, int strumento) {
        QWidget* b = f.ActiveBar21->widgetForAction(&f.ActiveBar21->Tools(strumento));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QString colonnaPiede(const char* colonna) {
        return valore(QString("SELECT %1 FROM %2 WHERE IDDoc = 1").arg(colonna, tabelle().piede));
    }
};

// Every amount and percentage box of the head: a number beyond what a column holds is refused
// and the box keeps its value; text that is no number is 0; a number is taken. The same
// number typed and "Salva" clicked at once is refused before anything is saved.
TEST_P(Digitati, ImportoTroppoGrandeNellaTestataRifiutato) {
    EditorDocumento& f = apriInModifica();
    const QList<std::pair<C, const char*>> caselle = {
        {C::SpeseBolli, "€ 12,50"}, {C::SpeseIncasso, "€ 12,50"},  {C::Acconto, "€ 12,50"},
        {C::SpeseSped, "€ 12,50"},  {C::ImportoSconto, "€ 12,50"}, {C::PercSconto, "% 12,50"}};
    for (const auto& [ruolo, preso] : caselle) {
        QLineEdit* c = qobject_cast<QLineEdit*>(f.campo(ruolo));
        if (!c || !c->isEnabled())
            continue;
        const QByteArray nomeCasella = c->objectName().toLatin1();
        const char* nome = nomeCasella.constData();
        SCOPED_TRACE(c->objectName().toStdString());
        const QString prima = c->text();
        {
            RisposteProva r;
            scrivi(f, nome, "99999999999999999");
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].titolo, f.windowTitle());
            EXPECT_EQ(r.richieste[0].intestazione, "Valore non valido");
            EXPECT_EQ(r.richieste[0].testo,
                      "Il numero 99999999999999999 non può essere inserito: inserire un numero compreso tra "
                      "-99.999.999.999,9999 e 99.999.999.999,9999");
        }
        EXPECT_EQ(c->text(), prima);
        scrivi(f, nome, "0");
        const QString zero = c->text();
        scrivi(f, nome, "1e20");
        EXPECT_EQ(c->text(), zero) << "text that is no number is 0";
        scrivi(f, nome, "12,5");
        EXPECT_EQ(c->text(), preso);
    }

    // Typed into the stamp costs and "Salva" clicked while the box still has the focus.
    QLineEdit* bolli = qobject_cast<QLineEdit*>(f.campo(C::SpeseBolli));
    ASSERT_NE(bolli, nullptr);
    bolli->setFocus();
    bolli->selectAll();
    QTest::keyClicks(bolli, "99999999999999999");
    {
        RisposteProva r;
        clic(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Valore non valido");
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(bolli->text(), "€ 12,50");
    EXPECT_EQ(colonnaPiede("SpeseBolli"), "<null>") << "nothing saved";
    bolli->selectAll();
    QTest::keyClicks(bolli, "7");
    {
        RisposteProva r;
        clic(f, 3);
    }
    EXPECT_FALSE(f.inModifica());
    EXPECT_DOUBLE_EQ(colonnaPiede("SpeseBolli").toDouble(), 7);
    if (f.campo(C::PercSconto))
        EXPECT_DOUBLE_EQ(colonnaPiede("PercSconto").toDouble(), 12.5);
}

INSTANTIATE_TEST_SUITE_P(Finestre, Digitati,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreDocumenti())),
                         nomeProvaFatture);

// The number box: six characters on the documents numbered from a series, the supplier's own
// number whole on the documents received.
class NumeroDocumento : public Fatture {};

TEST_P(NumeroDocumento, LunghezzaDelNumero) {
    const bool delFornitore = profilo().regole.serieNumerazione.isEmpty();
    fattura(1, QDate(2026, 3, 2), "000001");
    EditorDocumento& f = finestra();
    apri(f, 1);
    {
        RisposteProva r;
        premi(f, 1);
    }
    const QString numero = profilo().nome(C::Numero);
    ASSERT_TRUE(f.controllo(qPrintable(numero))->isEnabled());
    const QString digitato = delFornitore ? "FV-2026/000012345678" : "12345678";
    scrivi(f, qPrintable(numero), digitato);
    EXPECT_EQ(testo(f, qPrintable(numero)), delFornitore ? digitato : "123456");
    if (!delFornitore)
        return;
    RisposteProva r({Messaggi::OK, Messaggi::OK});
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore(QString("SELECT NumeroDocumento FROM %1 WHERE IDDoc = 1").arg(tabelle().testa)),
              digitato);
}

std::vector<FinestraFatture> finestreNumero() {
    std::vector<FinestraFatture> l = {finestraOrdini(), finestraOrdiniFornitore(), finestreNoteCredito()[0]};
    l.push_back({"FattureRicevute", &FattureRicevute::profilo,
                 []() -> EditorDocumento* { return new FattureRicevute(objForm()); }, "Fatture da Fornitore",
                 "Fatture da Fornitore", "FatRic"});
    l.push_back({"DDTRicevuti", &DDTRicevuti::profilo,
                 []() -> EditorDocumento* { return new DDTRicevuti(objForm()); }, "DDT da Fornitore",
                 "DDT da Fornitore", "DDTRic"});
    l.push_back(finestreNoteCredito()[1]);
    return l;
}

INSTANTIATE_TEST_SUITE_P(Finestre, NumeroDocumento,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreNumero())),
                         nomeProvaFatture);

} // namespace
