// The tweakable expressions: M(literal) and M1(literal) .. M9(literal) evaluate to the literal
// until a reparse of the source file (ReparseModVals) stores the literal written there now. Each
// expression places a pointer to its record in the "quorvale_modvals" section, which the first
// request walks. Literals: integers (decimal or 0x hexadecimal, optionally negative, or a name of
// the named-constant table), decimals with an optional 'f', and double-quoted texts. Include it
// after every other header: the one-letter names would meet theirs.
#pragma once

#include "duzeze/appframework/app/ModVals.h"

#define QUORVALE_MODVAL_EXPRESSION(literal)                                                                 \
    ([]() {                                                                                               \
        static ::Kit::ModValRecord quorvaleModValRecord{false, nullptr, __FILE__, __COUNTER__, __LINE__};   \
        [[gnu::used, gnu::section("quorvale_modvals")]] static ::Kit::ModValRecord* const                 \
            quorvaleModValPlaced = &quorvaleModValRecord;                                                  \
        (void)quorvaleModValPlaced;                                                                        \
        return ::Kit::ModValValue(quorvaleModValRecord, literal);                                          \
    }())

#define M(literal) QUORVALE_MODVAL_EXPRESSION(literal)
#define M1(literal) QUORVALE_MODVAL_EXPRESSION(literal)
#define M2(literal) QUORVALE_MODVAL_EXPRESSION(literal)
#define M3(literal) QUORVALE_MODVAL_EXPRESSION(literal)
#define M4(literal) QUORVALE_MODVAL_EXPRESSION(literal)
#define M5(literal) QUORVALE_MODVAL_EXPRESSION(literal)
#define M6(literal) QUORVALE_MODVAL_EXPRESSION(literal)
#define M7(literal) QUORVALE_MODVAL_EXPRESSION(literal)
#define M8(literal) QUORVALE_MODVAL_EXPRESSION(literal)
#define M9(literal) QUORVALE_MODVAL_EXPRESSION(literal)
