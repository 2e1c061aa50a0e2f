/*
 * Holds the single QN7Form and QN7Tab behind objForm and objTab, plus three shared strings. Each
 * object is made on the first call of its accessor. rilasciaOggetti destroys the tab and then the
 * form, and a later call builds a fresh one.
 */
#include "Globali.h"

#include "QN7Form.h"
#include "QN7Tab.h"

#include <memory>

namespace {
std::unique_ptr<QN7Form> g_form;
std::unique_ptr<QN7Tab> g_tab;
} // namespace

QString NomeProdotto;
QString InfoSistema;
QString CartellaIniziale;

QN7Form& objForm() {
    if (!g_form)
        g_form = std::make_unique<QN7Form>();
    return *g_form;
}

QN7Tab& objTab() {
    if (!g_tab)
        g_tab = std::make_unique<QN7Tab>();
    return *g_tab;
}

void rilasciaOggetti() {
    g_tab.reset();
    g_form.reset();
}
