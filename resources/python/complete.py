# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: Korvane developers
"""Completion and go-to-definition answers for the editor, computed with jedi.

The application calls the two functions below from its embedded interpreter.
Positions come from the editor, which counts characters in UTF-16 code units;
they are turned into jedi's positions (1-based lines, columns in code points)
here. Answers never raise: a position or source jedi cannot handle answers an
empty list or None.
"""

import collections.abc
import functools
import gc
import importlib
import importlib.machinery
import importlib.util
import os
import sys
import types

# ---- What jedi imports and the window's idle time need not hold -------------------------------
# The interpreter imports jedi as the window opens and then idles until the first key: these
# are the parts of that import that cost memory and serve no question until a rare one.


def _import_hashlib_without_openssl():
    """hashlib with the interpreter's own digests: jedi and parso only hash short texts with
    sha256, and OpenSSL's library (3 MB resident) would stay loaded for them. _hashlib stays
    importable for whoever asks for it by name."""
    if "hashlib" in sys.modules or "_hashlib" in sys.modules:
        return
    sys.modules["_hashlib"] = None  # hashlib's import of it fails, and it falls back
    try:
        import hashlib  # noqa: F401
    finally:
        del sys.modules["_hashlib"]


class _DeferredModule(types.ModuleType):
    """Stands for a module until one of its attributes is used, which imports the real one.
    `functions`: names taken from it at import time (from-imports) that are only ever called;
    each stands for its function until the first call. `answering`: functions called at import
    time whose answers are used later only (a logger); each answer stands for the real one
    until then."""

    def __init__(self, name, functions=(), answering=()):
        super().__init__(name)
        for function in functions:
            setattr(self, function, _deferred_function(name, function))
        for function in answering:
            setattr(self, function, _deferred_answering(name, function))

    def __getattr__(self, attribute):
        if attribute.startswith("__") and attribute.endswith("__"):
            # What the import system asks of a module it hands out (__path__ above all, for a
            # from-import) is not a use: the stand-in has none of it.
            raise AttributeError(attribute)
        if sys.modules.get(self.__name__) is self:
            del sys.modules[self.__name__]
        value = getattr(importlib.import_module(self.__name__), attribute)
        if callable(value):
            # Kept here: the next use is a plain lookup (parso's diff parser uses its modules at
            # every question). A value that is no function or class is asked again each time.
            self.__dict__[attribute] = value
        return value


def _deferred_function(module, name):
    def call(*args, **kwargs):
        return getattr(importlib.import_module(module), name)(*args, **kwargs)

    call.__name__ = call.__qualname__ = name
    return call


class _DeferredAnswer:
    """What a call of a deferred module's function answers, asked of the real one when one of
    its attributes is first used."""

    def __init__(self, module, name, args, kwargs):
        self._call = (module, name, args, kwargs)
        self._answer = None

    def __getattr__(self, attribute):
        if attribute.startswith("__") and attribute.endswith("__"):
            raise AttributeError(attribute)
        if self._answer is None:
            module, name, args, kwargs = self._call
            self._answer = getattr(importlib.import_module(module), name)(*args, **kwargs)
        value = getattr(self._answer, attribute)
        if callable(value):
            self.__dict__[attribute] = value  # a logger's methods, looked up plainly from now on
        return value


def _deferred_answering(module, name):
    def call(*args, **kwargs):
        return _DeferredAnswer(module, name, args, kwargs)

    call.__name__ = call.__qualname__ = name
    return call


class _DeferredKeywordTopics(collections.abc.Mapping):
    """pydoc's texts of the keywords (a megabyte of them), read at the first keyword's help."""

    def _topics(self):
        try:
            from pydoc_data import topics
        except ImportError:
            return {}
        return topics.topics

    def __getitem__(self, key):
        return self._topics()[key]

    def __iter__(self):
        return iter(self._topics())

    def __len__(self):
        return len(self._topics())

    def __bool__(self):
        return True  # tested before each use; answering it must not read the texts


def _defer_keyword_help():
    """pydoc and its keyword texts, which jedi imports for the help of a keyword only: stand-ins
    while jedi is imported. Returns them by name, to be taken back from sys.modules after."""
    stand_ins = {}
    if "pydoc" not in sys.modules:
        stand_ins["pydoc"] = _DeferredModule("pydoc")
    if "pydoc_data.topics" not in sys.modules and importlib.util.find_spec("pydoc_data") is not None:
        stand_ins["pydoc_data.topics"] = types.ModuleType("pydoc_data.topics")
        stand_ins["pydoc_data.topics"].topics = _DeferredKeywordTopics()
    sys.modules.update(stand_ins)
    return stand_ins


# Modules jedi imports that the idle window need not hold, each imported at its first use:
# (module, functions taken from it at import time that are only called, functions called at
# import time whose answers are used later only, a module that says whether it is there).
_DEFERRED = (
    # What the first question needs, and loads with the rest of it at the first key: parso's
    # log (logging brings threading, traceback and string, traceback linecache and tokenize,
    # which inspect imports too), its cache of parsed files and its diff parser, which parses a
    # changed text again (the preload's second text, a question about a file from the second
    # one on).
    ("logging", (), ("getLogger",), "logging"),
    ("pickle", (), (), "pickle"),
    ("linecache", (), (), "linecache"),
    ("tokenize", (), (), "tokenize"),
    ("difflib", (), (), "difflib"),
    ("parso.python.diff", ("DiffParser",), (), None),
    # Work a completion or a definition never does: starting jedi's helper process (subprocess
    # with locale, signal and selectors, queue, threading; answers come from this process), its
    # error reports (traceback), a saved jedi project (json), comparing interpreters (filecmp),
    # archives (bz2, lzma, which shutil and zipfile import, with their libraries; zipfile for
    # modules inside zip archives), refactorings, and what pathlib and urllib.parse import for
    # Windows paths (ntpath) and bracketed hosts in addresses (ipaddress).
    ("subprocess", (), (), "subprocess"),
    ("queue", (), (), "queue"),
    ("threading", ("Thread",), (), "threading"),
    ("traceback", (), (), "traceback"),
    ("json", (), (), "json"),
    ("filecmp", (), (), "filecmp"),
    ("bz2", (), (), "_bz2"),
    ("lzma", (), (), "_lzma"),
    ("zipfile", ("ZipFile",), (), "zipfile"),
    ("jedi.api.refactoring", (), (), None),
    ("jedi.api.refactoring.extract", ("extract_function", "extract_variable"), (), None),
    ("ntpath", (), (), "ntpath"),
    ("ipaddress", (), (), "ipaddress"),
)


def _defer_until_used():
    """Stand-ins for the modules of _DEFERRED while jedi is imported, by name."""
    stand_ins = {}
    for name, functions, answering, needed in _DEFERRED:
        if name in sys.modules or (needed is not None and importlib.util.find_spec(needed) is None):
            continue  # loaded already, or not there: its import fails as it would have
        stand_ins[name] = _DeferredModule(name, functions, answering)
    sys.modules.update(stand_ins)
    return stand_ins


def _import_jedi():
    _import_hashlib_without_openssl()
    stand_ins = _defer_keyword_help()
    stand_ins.update(_defer_until_used())
    try:
        import jedi.api.keywords  # noqa: F401
    finally:
        # A later import by name finds the real modules; jedi keeps its stand-ins.
        for name, stand_in in stand_ins.items():
            if sys.modules.get(name) is stand_in:
                del sys.modules[name]


_import_jedi()

import jedi  # noqa: E402
from jedi.api.environment import InterpreterEnvironment  # noqa: E402
from jedi.inference.compiled.subprocess import InferenceStateSameProcess  # noqa: E402


def _index_names_natively():
    """parso indexes a module's names with a recursive walk in Python after each new parse of
    the edited file, about a fifth of a question's time in a long file: the program's own walk
    (a module built into it) gives the same lists. Without it, parso's walk stays."""
    try:
        import korvane_names
    except ImportError:
        return
    from parso.python import tree

    def get_used_names(self):
        if self._used_names is None:
            self._used_names = tree.UsedNamesMapping(korvane_names.used_names(self))
        return self._used_names

    get_used_names.__doc__ = tree.Module.get_used_names.__doc__
    get_used_names.parsos_own = tree.Module.get_used_names  # for measuring against it
    tree.Module.get_used_names = get_used_names


_index_names_natively()


def _text(value):
    if isinstance(value, bytes):
        return value.decode("utf-8", "replace")
    return value if isinstance(value, str) else ""


def _utf16_prefix(text, units):
    """The start of `text` that spans `units` UTF-16 code units."""
    data = text.encode("utf-16-le", "surrogatepass")
    return data[: max(0, units) * 2].decode("utf-16-le", "ignore")


def _position(source, line, col):
    """jedi's (line, column) for a 1-based line and a UTF-16 column, or None."""
    lines = source.split("\n")
    if line < 1 or line > len(lines):
        return None
    text = lines[line - 1].rstrip("\r")
    column = len(_utf16_prefix(text, col))
    return line, min(column, len(text))


def _position_of_index(source, index):
    """jedi's (line, column) of a UTF-16 index into the source, or None."""
    if index < 0:
        return None
    before = _utf16_prefix(source, index)
    if len(before.encode("utf-16-le", "surrogatepass")) != index * 2:
        return None  # past the end
    line = before.count("\n") + 1
    return line, len(before) - (before.rfind("\n") + 1)


def _template_from_params(name, params):
    """'name(${a}, ${b})' from parameter names and their texts: parameters with
    a default, star parameters and self, cls and '/' are left to the user."""
    kept = []
    for param_name, text in params:
        if "=" in text or text.startswith("*") or param_name in ("self", "cls", "/"):
            continue
        kept.append("${%s}" % param_name)
    return "%s(%s)" % (name, ", ".join(kept))


def _signature_template(completion):
    name = completion.name
    try:
        signatures = completion.get_signatures()
    except Exception:
        return name
    if not signatures:
        return name
    return _template_from_params(name, [(p.name, p.to_string()) for p in signatures[0].params])


# The folders below are worked out at the first question: sysconfig's build data (some 150 KB)
# is not held by the idle window.
@functools.cache
def _library_folders():
    import site
    import sysconfig
    folders = {sysconfig.get_paths().get(key) for key in ("stdlib", "platstdlib", "purelib", "platlib")}
    try:
        folders.update(site.getsitepackages())
    except Exception:
        pass
    folders.add(os.path.dirname(os.path.abspath(jedi.__file__)))  # its bundled stubs
    return tuple(os.path.join(folder, "") for folder in folders if folder)


# Templates of names defined in installed libraries and the standard library, which do not
# change while the program runs (the file's modification time is part of the key all the same);
# the kind of each name (a function, a class, anything else) is decided once with it.
# Working out a signature is most of the cost of a completion; asking again while the user
# types on finds the same names.
_library_templates = {}
_LIBRARY_TEMPLATES_LIMIT = 20000


# Decorators that leave a definition's signature the same wherever it is reached from.
_PLAIN_DECORATORS = frozenset(("overload", "typing.overload", "staticmethod", "classmethod", "abstractmethod",
                               "abc.abstractmethod", "final", "typing.final"))
_IMPORT_NODES = frozenset(("import_from", "import_name", "import_as_name", "import_as_names", "dotted_as_name",
                           "dotted_as_names", "dotted_name"))


def _has_fixed_signature(tree_name):
    """Whether a name's signature is the same wherever it is reached from: a function or class
    defined under it with plain decorators only, or an import. Not so for a property or an
    assignment, whose value may depend on the instance (__class__ of an instance is its class)."""
    parent = getattr(tree_name, "parent", None)
    if parent is None:
        return False
    if parent.type in _IMPORT_NODES:
        return True
    if parent.type not in ("funcdef", "classdef") or parent.name is not tree_name:
        return False
    for decorator in parent.get_decorators():
        if len(decorator.children) != 3:  # "@", the name, the line end: no call
            return False
        if decorator.children[1].get_code(include_prefix=False).strip() not in _PLAIN_DECORATORS:
            return False
    return True


def _module_path(completion):
    path = completion.module_path
    return None if path is None else str(path)


def _library_key(completion, path):
    if path is None or not path.startswith(_library_folders()):
        return None
    if not _has_fixed_signature(getattr(completion._name, "tree_name", None)):
        return None
    try:
        modified = os.stat(path).st_mtime_ns
    except OSError:
        return None
    # The kind of name tells a method reached through an instance (bound) from one reached
    # through its class.
    return (path, modified, completion.line, completion.column, completion.name, type(completion._name).__name__)


def _plain_function_params(completion, source_path, path):
    """The parameters of a function of the edited file itself (`path` is where the completion's
    name is defined), read from its definition when that alone decides its signature: not
    decorated, no star, '/' or '*' parameters (a signature of those may come from elsewhere),
    and in a class only with self or cls first. None otherwise."""
    if source_path is None or path != source_path:
        return None
    tree_name = getattr(completion._name, "tree_name", None)
    funcdef = getattr(tree_name, "parent", None)
    if funcdef is None or funcdef.type != "funcdef" or funcdef.name is not tree_name:
        return None
    if funcdef.get_decorators():
        return None
    nodes = funcdef.children[2].children
    params = []
    for node in nodes:
        if node.type == "param":
            if node.star_count or node.name is None:
                return None
            params.append(node)
        elif node.type == "operator" and node.value in ("*", "/"):
            return None
    scope = funcdef.parent
    while scope is not None and scope.type not in ("classdef", "funcdef", "file_input"):
        scope = scope.parent
    if scope is not None and scope.type == "classdef":
        if not params or params[0].name.value not in ("self", "cls"):
            return None
    return [(p.name.value, p.get_code(include_prefix=False).rstrip().rstrip(",")) for p in params]


def _own_class_params(completion, source_path):
    """For `__class__` of an instance of a class of the edited file: that class's parameters,
    asked of the class itself. Reaching them through the attribute costs far more (it goes
    through the typing stubs) and ends at the same signature; for instances of other classes
    the attribute's answer is kept, as it is not always the class's. None otherwise."""
    if source_path is None or type(completion._name).__name__ != "LazyInstanceClassName":
        return None
    instance = getattr(completion._name, "_instance", None)
    class_value = getattr(instance, "class_value", None)
    if class_value is None or getattr(class_value, "tree_node", None) is None:
        return None
    module_path = class_value.get_root_context().py__file__()
    if module_path is None or str(module_path) != source_path:
        return None
    signatures = class_value.get_signatures()
    if not signatures:
        return None
    return [(param.string_name, param.to_string()) for param in signatures[0].get_param_names(resolve_stars=True)]


def _template(completion, source_path=None):
    """'name(${a}, ${b})' for a callable with required parameters, 'name()'
    for one without, or the plain name for everything else."""
    # Where the name is defined is asked of jedi once: it is not cheap.
    path = _module_path(completion)
    key = _library_key(completion, path)
    if key is not None:
        template = _library_templates.get(key)
        if template is not None:
            return template  # not even the kind is worked out again
    template = _new_template(completion, source_path, path)
    if key is not None:
        if len(_library_templates) >= _LIBRARY_TEMPLATES_LIMIT:
            _library_templates.clear()
        _library_templates[key] = template
    return template


def _new_template(completion, source_path, path):
    name = completion.name
    kind = completion.type
    if kind not in ("function", "class"):
        return name
    if kind == "function":
        params = _plain_function_params(completion, source_path, path)
        if params is not None:
            return _template_from_params(name, params)
    if name == "__class__":
        params = _own_class_params(completion, source_path)
        if params is not None:
            return _template_from_params(name, params)
    return _signature_template(completion)


# jedi answers in this process rather than through its helper process: a question costs no
# round trips to another process, and nothing waits on another process's answer, so the
# application's end can always interrupt a question. What the helper protects against is an
# extension module that crashes while jedi imports it to inspect it: the interpreter's own
# library's extensions are imported here (they are what the interpreter itself runs on); any
# other one (an installed package's) is refused here, and a question that needed one is asked
# again of jedi's helper process, which imports it there.


@functools.cache
def _own_library_folders():
    import sysconfig
    folders = {sysconfig.get_paths().get(key) for key in ("stdlib", "platstdlib")}
    return tuple(os.path.join(os.path.realpath(folder), "") for folder in folders if folder)


_inspectable = {}


def _module_origin(dotted_name, sys_path):
    """The file the module would be loaded from, found without importing anything; None when
    it is not found."""
    path = sys_path
    found = None
    for part in dotted_name.split("."):
        if found is not None:
            path = found.submodule_search_locations
            if not path:
                return None
        found = importlib.machinery.PathFinder.find_spec(part, list(path) if path is not None else None)
        if found is None:
            return None
    return found.origin


def _inspectable_here(dotted_name, sys_path):
    """Whether the module may be imported in this process: built in, loaded already, or an
    extension of the interpreter's own library (not of a package installed beside it)."""
    if dotted_name in sys.modules or dotted_name in sys.builtin_module_names:
        return True
    key = (dotted_name, tuple(sys_path or ()))
    known = _inspectable.get(key)
    if known is None:
        try:
            origin = _module_origin(dotted_name, sys_path)
        except Exception:
            origin = None
        origin = os.path.realpath(origin) if origin else ""
        known = (origin.startswith(_own_library_folders()) and "-packages" + os.sep not in origin)
        _inspectable[key] = known
    return known


class _Refusals:
    """Modules refused since the question began."""
    names = []


class _GuardedSameProcess(InferenceStateSameProcess):
    def load_module(self, dotted_name, sys_path=None, **kwargs):
        if not _inspectable_here(dotted_name, sys_path):
            _Refusals.names.append(dotted_name)
            return None
        return InferenceStateSameProcess.__getattr__(self, "load_module")(
            dotted_name=dotted_name, sys_path=sys_path, **kwargs)


class _InProcessEnvironment(InterpreterEnvironment):
    def get_inference_state_subprocess(self, inference_state):
        return _GuardedSameProcess(inference_state)


_IN_PROCESS = _InProcessEnvironment()
# None: jedi's own choice, its helper process.
_HELPER = None


def _script(source, path, environment=_IN_PROCESS):
    return jedi.Script(_text(source), path=_text(path) or None, environment=environment)


def _answered(answer):
    """answer(environment) in this process, or, when it needed an extension module that is
    only inspected in jedi's helper process, there."""
    _Refusals.names = []
    result = answer(_IN_PROCESS)
    if not _Refusals.names:
        return result
    return answer(_HELPER)


# Set by the application while it ends: its questions are given up, not asked again.
application_ends = False


def _asked(question):
    """The question's answer; asked once more when jedi's helper process had ended (out of
    memory, or killed as an application ended): jedi starts a new one for the second."""
    try:
        return question()
    except jedi.InternalError:
        if application_ends:
            raise
        return question()


def _completions(source, position, path, environment):
    completions = _asked(lambda: _script(source, path, environment).complete(*position))
    # The edited file's own functions are read from its text, unless a stub beside it (which
    # jedi prefers) has the say.
    source_path = _text(path) or None
    if source_path is not None and os.path.exists(source_path + "i"):
        source_path = None
    answer = []
    for completion in completions:
        try:
            answer.append(_template(completion, source_path))
        except Exception:
            answer.append(completion.name)
    return answer


def findCompletions(source, line, col, path, lineStartIndex, insertionIndex, selectionIndex):
    """The completion texts at the caret: a list of str."""
    source = _text(source)
    # The caret index is exact; the line and column serve when it is not usable.
    position = _position_of_index(source, selectionIndex) or _position(source, line, col)
    if position is None:
        return []
    try:
        return _answered(lambda environment: _completions(source, position, path, environment))
    except Exception:
        return []


def _definition(source, position, path, environment):
    names = _asked(lambda: _script(source, path, environment).goto(*position, follow_imports=True))
    for name in names:
        if name.in_builtin_module() or name.module_path is None or name.line is None:
            continue
        return "%s:%d" % (name.module_path, name.line)
    return None


def findDefinition(source, line, col, path):
    """'path:line' of the definition of the name at the position, or None."""
    source = _text(source)
    position = _position(source, line, col)
    if position is None:
        return None
    try:
        return _answered(lambda environment: _definition(source, position, path, environment))
    except Exception:
        return None


def preload(*modules):
    """Loads what the first question needs (the built-in names, the modules given) in this
    process; never starts jedi's helper process. 0 when done."""
    for module in modules + ("os",):
        text = "import %s as x; x." % module
        _Refusals.names = []
        _script(text, None).complete(1, len(text))
    gc.collect()  # the loading's cycles, before the window idles
    # What is loaded now stays for the program's life: kept out of the collector's passes, it
    # is not walked again by every full pass during a question, which it would be most of.
    gc.freeze()
    return 0
