#include "ProvaFatture.h"

#include "DescrizioneSpec.h"
#include "Sql.h"

#include <QPlainTextEdit>

namespace {

// Abandoning an edit of an invoice puts its row notes back as "Modifica" found them, whatever
// became of the window's connection meanwhile.
class NoteAbbandono : public Fatture {
protected:
    // The window on stored invoice `id`, shown and switched to edit mode with a click.
    EditorDocumento* inModifica(int id) {
        EditorDocumento* f = nuovaFinestra();
        apri(*f, id);
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        clicStrumento(*f, 1);
        EXPECT_TRUE(f->inModifica());
        return f;
    }
    // Types a new long text for the first row (F12 on its item, the editor's text replaced, OK).
    static void scriviNota(EditorDocumento& f, const QString& testo) {
        DescrizioneSpec::impostaAzioneModale([&](DescrizioneSpec& d) {
            d.Text1->selectAll();
            QTest::keyClick(d.Text1, Qt::Key_Delete);
            QTest::keyClicks(d.Text1, testo);
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        tasto(f.Fg1, 1, "Articolo", Qt::Key_F12);
        DescrizioneSpec::impostaAzioneModale({});
    }
    // The window's connection ends under it: on a server another session ends it (as a restart ends
    // every session); the embedded engine's connection is closed.
    void chiudiCollegamentoFinestra() {
        const ParametriConnessione p = objForm().parametri();
        if (p.motore() != Motore::PostgreSQL) {
            Connessioni::chiudi(p);
            return;
        }
        const QString pid = objForm().GetTesto("SELECT pg_backend_pid() AS pid", "pid");
        ParametriConnessione altra = p;
        altra.postazione = QStringLiteral("prova");
        altra.copieTemporanee = false;
        {
            QSqlQuery q = Sql::esegui(Connessioni::apri(altra), "SELECT pg_terminate_backend(:pid, 30000) AS fatto",
                                      {{"pid", pid.toInt()}});
            ASSERT_TRUE(q.next() && q.value(0).toBool()) << "the window's session did not end";
        }
        Connessioni::chiudi(altra);
    }
};

// The connection ends after a note was changed in the edit: "Annulla" and closing the window, each
// confirmed, put back the note stored before "Modifica", and the other rows' notes stay.
TEST_P(NoteAbbandono, LeNoteTornanoComeEranoDopoCheIlCollegamentoDellaFinestraECaduto) {
    fattura(5, QDate(2026, 3, 2), "000005");
    sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (5, 2, 3, 'due')")
            .arg(tabelle().righe));
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (5, 1, 1, 'Nota della riga')");
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (5, 2, 1, 'Seconda')");
    const QString prima = note(5);
    for (const bool chiudendo : {false, true}) {
        SCOPED_TRACE(chiudendo ? "closing" : "Annulla");
        QPointer<EditorDocumento> f = inModifica(5);
        scriviNota(*f, "Cambiata nella modifica");
        ASSERT_EQ(note(5), "1:Cambiata nella modifica 2:Seconda");
        chiudiCollegamentoFinestra();
        {
            RisposteProva r({Messaggi::OK});
            if (chiudendo)
                f->close();
            else
                clicStrumento(*f, 4);
            ASSERT_EQ(r.richieste.size(), 1) << r.richieste.last().testo.toStdString();
            EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::OkAnnulla);
        }
        EXPECT_EQ(note(5), prima);
        if (chiudendo)
            EXPECT_FALSE(f->isVisible());
        else
            EXPECT_FALSE(f->inModifica());
        delete f.data();
    }
}

FINESTRE_FATTURE(NoteAbbandono);

} // namespace
