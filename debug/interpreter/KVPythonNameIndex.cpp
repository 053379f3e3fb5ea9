// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "debug/interpreter/KVPythonNameIndex.h"

#include <vector>

namespace {

// Interned attribute names, made with the module: the interpreter is started once per process.
struct Names {
    PyObject* children = nullptr;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* name = nullptr;
};
Names g_names;

// 1 and a new reference in `result` when the attribute is there, 0 when it is not (an
// AttributeError, which is not raised), -1 with the error set on any other failure.
int lookUpAttribute(PyObject* object, PyObject* name, PyObject** result) {
#if PY_VERSION_HEX >= 0x030D0000
    return PyObject_GetOptionalAttr(object, name, result);
#else
    return _PyObject_LookupAttr(object, name, result);
#endif
}

// A node's children still to be walked: a sequence held while it is walked.
struct Pending {
    PyObject* children;
    Py_ssize_t next;
};

// A node with children is put on `pending`; a leaf of type "name" is added to the list of its
// text in `index`. False with the error set when an attribute cannot be read.
bool visit(PyObject* node, PyObject* index, std::vector<Pending>& pending) {
    PyObject* children = nullptr;
    const int found = lookUpAttribute(node, g_names.children, &children);
    if (found < 0)
        return false;
    if (found > 0) {
        PyObject* sequence = PySequence_Fast(children, "a node's children are not a sequence");
        Py_DECREF(children);
        if (!sequence)
            return false;
        pending.push_back({sequence, 0});
        return true;
    }
    PyObject* type = PyObject_GetAttr(node, g_names.type);
    if (!type)
        return false;
    const int isName = PyObject_RichCompareBool(type, g_names.name, Py_EQ);
    Py_DECREF(type);
    if (isName <= 0)
        return isName == 0;
    PyObject* value = PyObject_GetAttr(node, g_names.value);
    if (!value)
        return false;
    PyObject* leaves = PyDict_GetItemWithError(index, value); // borrowed
    bool added = false;
    if (leaves) {
        added = PyList_Append(leaves, node) == 0;
    } else if (!PyErr_Occurred()) {
        PyObject* first = PyList_New(1);
        if (first) {
            Py_INCREF(node);
            PyList_SET_ITEM(first, 0, node);
            added = PyDict_SetItem(index, value, first) == 0;
            Py_DECREF(first);
        }
    }
    Py_DECREF(value);
    return added;
}

// used_names(tree): {text: [name leaves in the tree's order]}, walking the tree depth first
// without recursion, so any depth of nesting is walked.
PyObject* usedNames(PyObject*, PyObject* tree) {
    PyObject* index = PyDict_New();
    if (!index)
        return nullptr;
    std::vector<Pending> pending;
    bool ok = visit(tree, index, pending);
    while (ok && !pending.empty()) {
        Pending& top = pending.back();
        if (top.next >= PySequence_Fast_GET_SIZE(top.children)) {
            Py_DECREF(top.children);
            pending.pop_back();
            continue;
        }
        PyObject* child = PySequence_Fast_GET_ITEM(top.children, top.next);
        ++top.next;
        Py_INCREF(child); // `top` may move as `pending` grows
        ok = visit(child, index, pending);
        Py_DECREF(child);
    }
    for (const Pending& left : pending)
        Py_DECREF(left.children);
    if (!ok) {
        Py_DECREF(index);
        return nullptr;
    }
    return index;
}

PyMethodDef g_methods[] = {
    {"used_names", usedNames, METH_O,
     "used_names(tree) -> {text: [leaf, ...]}: the leaves of type 'name' under the tree by their text, "
     "each list in the tree's order."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_module = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "korvane_names",
    .m_doc = "The program's own walks over parsed Python syntax trees.",
    .m_size = -1,
    .m_methods = g_methods,
    .m_slots = nullptr,
    .m_traverse = nullptr,
    .m_clear = nullptr,
    .m_free = nullptr,
};

PyObject* makeModule() {
    g_names.children = PyUnicode_InternFromString("children");
    g_names.type = PyUnicode_InternFromString("type");
    g_names.value = PyUnicode_InternFromString("value");
    g_names.name = PyUnicode_InternFromString("name");
    if (!g_names.children || !g_names.type || !g_names.value || !g_names.name)
        return nullptr;
    return PyModule_Create(&g_module);
}

} // namespace

void KVAddPythonNameIndexModule() {
    PyImport_AppendInittab("korvane_names", &makeModule);
}
