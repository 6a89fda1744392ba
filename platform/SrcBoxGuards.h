#pragma once
// Change notification inside SrcBox (internal to its source files).
// The owners hear changed() once per edit of theirs or of the user, and
// never for our own formatting: every SrcBox operation that formats holds a
// SrcBoxFormatGuard, every one that edits holds a SrcBoxEditGuard.
#include "platform/SrcBox.h"

// Our own formatting must not look like an edit to the owners.
class SrcBoxFormatGuard
{
public:
    explicit SrcBoxFormatGuard(int &depth) : m_depth(depth) { ++m_depth; }
    ~SrcBoxFormatGuard() { --m_depth; }

private:
    int &m_depth;
};

// One changed() for one operation of ours, however many document changes it
// takes (setText clears and inserts, replaceSel removes and inserts).
class SrcBoxEditGuard
{
public:
    explicit SrcBoxEditGuard(SrcBox *box) : m_box(box) { ++m_box->m_editDepth; }
    ~SrcBoxEditGuard()
    {
        if (--m_box->m_editDepth == 0 && m_box->m_editChanged) {
            m_box->m_editChanged = false;
            emit m_box->changed();
        }
    }

private:
    SrcBox *m_box;
};
