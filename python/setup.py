"""Builds the extension corvane_trace._native with the project's own CMake
build (the conversion library and the module, nothing else), so that the
package and the CMake build compile the same sources in the same way."""

import atexit
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\([^)]*\bVERSION\s+([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DCORVANE_TESTS=OFF", "-DCORVANE_FRONT_ENDS=OFF",
            "-DCORVANE_PYTHON=ON", "-DCORVANE_PYTHON_REQUIRED=ON",
            # The interpreter running this build, which is the one that installs.
            f"-DPython3_EXECUTABLE={sys.executable}",
            f"-DPython_EXECUTABLE={sys.executable}",
        ]
        try:
            import pybind11
            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # CMake looks for it in the usual places
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "corvane_trace_native",
                        "--parallel", str(os.cpu_count() or 1)], check=True)
        built = sorted((build / "python" / "corvane_trace").glob("_native*"))
        if len(built) != 1:
            raise RuntimeError(f"expected one built extension in {build}, found {built}")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


# pip builds in the source folder itself: setuptools' build folders (the
# CMake build among them) and its egg-info go to a fresh temporary folder
# instead, removed when the build ends, so that python/ stays as it was and
# no earlier build's objects are reused.
SCRATCH = tempfile.mkdtemp(prefix="corvane-trace-build-")
atexit.register(shutil.rmtree, SCRATCH, ignore_errors=True)

setup(
    version=project_version(),
    ext_modules=[CMakeExtension("corvane_trace._native")],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": os.path.join(SCRATCH, "build")}, "egg_info": {"egg_base": SCRATCH}},
)
