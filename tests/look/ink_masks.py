"""The score by which two pictures of one thing are compared: each is
reduced to an ink mask (the pixels that are not the paper), and the masks
are scored by the F1 measure of their ink within two pixels of each other:
precision is the share of one's ink near the other's, recall the share of
the other's ink near the first's. Also the drawings the look scripts score:
those they write with ezdxf and those they are given."""

import argparse
from pathlib import Path

import numpy as np

REACH = 2  # pixels


def ink(picture, paper=(255, 255, 255)):
    """Pixels of an RGB picture that are not the paper's colour."""
    difference = np.abs(picture[:, :, :3].astype(np.int16) - np.array(paper, dtype=np.int16))
    return difference.max(axis=2) > 20


def reduced(mask, height, width):
    """A mask on a frame of the given size: a pixel of the frame is ink
    where any of the pixels it covers is."""
    out = np.zeros((height, width), dtype=bool)
    rows, columns = np.nonzero(mask)
    out[rows * height // mask.shape[0], columns * width // mask.shape[1]] = True
    return out


def grown(mask, reach=REACH):
    out = mask.copy()
    height, width = mask.shape
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            if dx * dx + dy * dy > reach * reach + 1:
                continue
            shifted = np.zeros_like(mask)
            shifted[max(0, dy):height + min(0, dy), max(0, dx):width + min(0, dx)] = \
                mask[max(0, -dy):height + min(0, -dy), max(0, -dx):width + min(0, -dx)]
            out |= shifted
    return out


def f1(ours, theirs):
    if not ours.any() and not theirs.any():
        return 1.0
    if not ours.any() or not theirs.any():
        return 0.0
    precision = (ours & grown(theirs)).sum() / ours.sum()
    recall = (theirs & grown(ours)).sum() / theirs.sum()
    if precision + recall == 0:
        return 0.0
    return 2 * precision * recall / (precision + recall)


def drawings_to_score(description, program, made_here, write):
    """The command line of a look script (--renderer PROGRAM, --write FOLDER,
    --keep FOLDER, drawings or folders of them) read: the arguments and the
    drawings to score, those write() makes first: it gives ezdxf documents
    by name, saved here into the --write folder (a document given with a
    function is saved and its text then mended by the function)."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--renderer", required=True, help="the %s program" % program)
    parser.add_argument("--write", type=Path, help="write %s here and score them too" % made_here)
    parser.add_argument("--keep", type=Path, help="keep the pictures of each drawing here")
    parser.add_argument("drawings", nargs="*", type=Path)
    args = parser.parse_args()
    paths = []
    if args.write:
        args.write.mkdir(parents=True, exist_ok=True)
        for name, doc in write().items():
            path = args.write / (name + ".dxf")
            doc, mend = doc if isinstance(doc, tuple) else (doc, None)
            doc.saveas(str(path))
            if mend:
                path.write_text(mend(path.read_text(encoding="utf-8")), encoding="utf-8")
            paths.append(path)
    for given in args.drawings:
        paths += sorted(given.glob("*.dxf")) if given.is_dir() else [given]
    return args, paths
